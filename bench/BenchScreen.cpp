#include "Bench.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {
long long realtimeNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// `screen`: prints the wall-clock time, in nanoseconds since the epoch, at which anything is
// drawn on the screen of $DISPLAY, first at once for the picture already there. The display
// server reports the drawing itself, so nothing is polled: grabbing the whole screen every few
// milliseconds would keep the server busy and slow the very window being timed. Runs until
// killed.
int screen(const QStringList&)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "pelmora-bench screen: cannot reach the display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    const std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&std::free)> version(
        xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr), &std::free);
    if (!extension || !extension->present || !version) {
        std::fprintf(stderr, "pelmora-bench screen: the display reports no drawing\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_damage_damage_t damage = xcb_generate_id(connection);
    // One report each time the drawn region turns from empty to not; emptied after each.
    xcb_damage_create(connection, damage, root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(connection);
    std::printf("%lld\n", realtimeNs());
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool drawn = (event->response_type & 0x7f) == extension->first_event + XCB_DAMAGE_NOTIFY;
        std::free(event);
        if (!drawn)
            continue;
        std::printf("%lld\n", realtimeNs());
        std::fflush(stdout);
        xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
        xcb_flush(connection);
    }
    return 1;
}

const Bench::Registrar registrar("screen", "", screen, Bench::Needs::eventLoop);
} // namespace
