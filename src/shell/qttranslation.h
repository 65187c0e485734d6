#pragma once

class QCoreApplication;

// Qt's own strings (standard buttons, context menus) in the program's language, Chinese,
// whatever the system's locale: 确定/取消 rather than OK/Cancel.
class QtTranslation
{
public:
    // False when Qt's Chinese translation is not installed; Qt then speaks English.
    static bool install(QCoreApplication &app);
};
