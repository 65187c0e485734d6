#pragma once

#include <thread>

// Fontconfig reads its configuration files and font caches on the first font lookup, some
// milliseconds the main window waited for. Started before the application object, that reading
// runs beside the platform's own set-up; wait() before the first font is looked up, so that the
// two never do it twice. Without fontconfig (other platforms) it does nothing.
class FontconfigWarmUp
{
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp &) = delete;
    FontconfigWarmUp &operator=(const FontconfigWarmUp &) = delete;

    void wait();

private:
    std::thread m_thread;
};
