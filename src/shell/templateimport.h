#pragma once

#include <functional>

class QWidget;

// 模板导入: the old program's folder is chosen, the two databases that will be replaced are
// named for confirmation, backed up and replaced by the converted ones.
class TemplateImport
{
public:
    // releaseFiles is called right before the import; true when the import finished.
    static bool run(QWidget *owner, const std::function<void()> &releaseFiles);
};
