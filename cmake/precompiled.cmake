# Headers compiled once per target instead of once per source file: most of a source file's
# compile time is spent reading Qt's headers. store/ and access/ get the windowless set.
option(VELMORA_PRECOMPILED_HEADERS "Precompile the most used headers" ON)

set(VELMORA_PCH_CORE
    <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QSqlDatabase>
    <QSqlError> <QSqlQuery> <QString> <QStringList> <QVariant>
    <algorithm> <functional> <memory> <optional>)
set(VELMORA_PCH_WINDOWS ${VELMORA_PCH_CORE}
    <QAbstractItemModel> <QApplication> <QDialog> <QLabel> <QLayout> <QPushButton>
    <QTableView> <QWidget>)
set(VELMORA_PCH_TESTS ${VELMORA_PCH_WINDOWS} <QSignalSpy> <QTest>)

# velmora_precompile(<target> CORE|WINDOWS|TESTS)
function(velmora_precompile target set)
    if(VELMORA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${VELMORA_PCH_${set}})
    endif()
endfunction()

# The tests share one precompiled header: they are built with the same flags.
function(velmora_precompile_like target model)
    if(VELMORA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${model})
    endif()
endfunction()
