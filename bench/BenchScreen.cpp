#include "Bench.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include <xcb/xcb.h>

namespace {
long long realtimeNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// `screen [MS]`: grabs the whole screen of $DISPLAY every MS milliseconds (20 by default) and
// prints the wall-clock time, in nanoseconds since the epoch, of each grab whose picture
// differs from the one before: the time a window's picture stops changing is known that
// closely. A grab keeps the display server busy for a few milliseconds, so grabbing without a
// pause would slow the window it watches. Runs until killed.
int screen(const QStringList& arguments)
{
    const long long periodNs = (arguments.isEmpty() ? 20 : arguments.first().toLongLong()) * 1000000LL;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "pelmora-bench screen: cannot reach the display\n");
        return 1;
    }
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    QByteArray previous;
    for (;;) {
        const long long taken = realtimeNs();
        const xcb_get_image_cookie_t cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root->root, 0, 0,
                                                            root->width_in_pixels, root->height_in_pixels, ~0u);
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection, cookie, nullptr), &std::free);
        if (!reply)
            return 1;
        const auto* pixels = reinterpret_cast<const char*>(xcb_get_image_data(reply.get()));
        const int length = xcb_get_image_data_length(reply.get());
        if (previous.size() != length || std::memcmp(previous.constData(), pixels, size_t(length)) != 0) {
            previous = QByteArray(pixels, length);
            std::printf("%lld\n", taken);
            std::fflush(stdout);
        }
        const long long rest = taken + periodNs - realtimeNs();
        if (rest > 0) {
            const timespec pause{time_t(rest / 1000000000LL), long(rest % 1000000000LL)};
            nanosleep(&pause, nullptr);
        }
    }
}

const Bench::Registrar registrar("screen", "[MS]", screen, Bench::Needs::eventLoop);
} // namespace
