#include "reports/reportpreview.h"

#include "reports/reportdocument.h"
#include "reports/reportlayout.h"
#include "reports/reportpainter.h"
#include "reports/reportpdf.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

namespace {
void addSavePdf(QPrintPreviewDialog *dialog, const ReportDocument &document)
{
    QToolBar *bar = dialog->findChild<QToolBar *>();
    if (!bar)
        return;
    bar->addSeparator();
    QAction *save = bar->addAction(QStringLiteral("保存 PDF"));
    save->setObjectName(QStringLiteral("SavePdfAction"));
    QObject::connect(save, &QAction::triggered, dialog, [dialog, &document] {
        const QString path = QFileDialog::getSaveFileName(
            dialog, QStringLiteral("保存 PDF"), document.bankName() + QStringLiteral(".pdf"),
            QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty())
            return;
        const QString error = ReportPdf::write(document, path);
        if (!error.isEmpty())
            QMessageBox::warning(dialog, QStringLiteral("保存 PDF"),
                                 QStringLiteral("PDF 没有保存。\n%1").arg(error));
    });
}
} // namespace

void ReportPreview::setupPrinter(QPrinter *printer, const ReportDocument &document)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer->setPageOrientation(ReportLayout::orientation(document, printer->pageLayout()));
    printer->setDocName(document.heading());
}

void ReportPreview::exec(const ReportDocument &document, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(&printer, document);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - %1").arg(document.bankName()));
    addSavePdf(&dialog, document);
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&dialog, &document](QPrinter *target) {
            QProgressDialog progress(QStringLiteral("正在准备打印预览……"), QStringLiteral("取消"),
                                     0, 0, &dialog);
            progress.setObjectName(QStringLiteral("PreviewProgress"));
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(400);
            const bool done =
                ReportPainter(document).paint(target, [&progress](int pages, int count) {
                    progress.setMaximum(count);
                    progress.setValue(pages);
                    return !progress.wasCanceled();
                });
            if (!done)
                QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        });
    dialog.exec();
}
