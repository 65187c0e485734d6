/*
 * Starts FcInit on a thread at construction; wait() or the destructor joins it, and a later wait
 * finds nothing joinable and returns.
 */
#include "shell/fontconfigwarmup.h"

#ifdef VELMORA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontconfigWarmUp::FontconfigWarmUp()
{
#ifdef VELMORA_HAVE_FONTCONFIG
    m_thread = std::thread([] { FcInit(); });
#endif
}

FontconfigWarmUp::~FontconfigWarmUp()
{
    wait();
}

void FontconfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
