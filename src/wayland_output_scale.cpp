// The scale of a Wayland compositor's first output: its size in device pixels over its size in logical pixels, as xdg-output gives it.
#include "desktop_scale.hpp"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The listeners below fill this in through their data pointer, and wayland_output_scale reads it
// after the roundtrips. A size still at zero means its event never came. It must outlive every
// dispatch that may write to it.
struct OutputSizes {
    wl_output* output = nullptr;
    zxdg_output_manager_v1* manager = nullptr;
    bool sideways = false;  // turned a quarter, so its mode's sides are swapped
    int device_width = 0;   // of its current mode
    int device_height = 0;
    // The compositor gives this with the output's turn already applied, so it belongs beside the
    // turned device width.
    int logical_width = 0;
};

void on_geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                 int32_t transform)
{
    // The odd transforms are the quarter turns, flipped or not.
    static_cast<OutputSizes*>(data)->sideways = (transform & 1) != 0;
}

void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // An output may announce other modes too, and their sizes must not overwrite the current
    // one's.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        static_cast<OutputSizes*>(data)->device_width = width;
        static_cast<OutputSizes*>(data)->device_height = height;
    }
}

void ignore_done(void*, wl_output*) {}
void ignore_scale(void*, wl_output*, int32_t) {}

// The entries follow the protocol's event order. The two null ones are for events of later
// versions, which an output bound at version 1 is never sent.
constexpr wl_output_listener OUTPUT_LISTENER = {on_geometry, on_mode, ignore_done, ignore_scale, nullptr, nullptr};

void on_logical_size(void* data, zxdg_output_v1*, int32_t width, int32_t)
{
    static_cast<OutputSizes*>(data)->logical_width = width;
}

void ignore_position(void*, zxdg_output_v1*, int32_t, int32_t) {}
void ignore_xdg_done(void*, zxdg_output_v1*) {}

constexpr zxdg_output_v1_listener XDG_OUTPUT_LISTENER = {ignore_position, on_logical_size, ignore_xdg_done, nullptr,
                                                         nullptr};

// Keeps the first output and the first manager announced. The null checks make later ones pass
// unbound, so a second monitor cannot mix its sizes into the first one's.
void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* sizes = static_cast<OutputSizes*>(data);
    // Version 1 of each is all this needs, and every compositor offers it.
    if (std::strcmp(interface, wl_output_interface.name) == 0 && sizes->output == nullptr) {
        sizes->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        wl_output_add_listener(sizes->output, &OUTPUT_LISTENER, sizes);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && sizes->manager == nullptr) {
        sizes->manager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
    }
}

void ignore_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener REGISTRY_LISTENER = {on_global, ignore_global_remove};

}  // namespace

double wayland_output_scale()
{
    // With no WAYLAND_DISPLAY the client library would try a default socket.
    if (std::getenv("WAYLAND_DISPLAY") == nullptr) {
        // Zero stands for no known scale, here and on the paths below; crisp_window gives no
        // window for it, as for anything below 1.
        return 0;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return 0;
    }
    OutputSizes sizes;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &sizes);
    wl_display_roundtrip(display);
    zxdg_output_v1* xdg_output = nullptr;
    if (sizes.output != nullptr && sizes.manager != nullptr) {
        xdg_output = zxdg_output_manager_v1_get_xdg_output(sizes.manager, sizes.output);
        zxdg_output_v1_add_listener(xdg_output, &XDG_OUTPUT_LISTENER, &sizes);
        // The output was bound while the first roundtrip was being dispatched, so its geometry and
        // mode are only sure to have arrived after this second one, along with the logical size.
        wl_display_roundtrip(display);
    }
    // A 1920x1080 mode turned a quarter is 1080 device pixels wide; with a logical width of 720
    // the scale is 1.5.
    const int device_width = sizes.sideways ? sizes.device_height : sizes.device_width;
    const double scale = sizes.logical_width > 0 ? static_cast<double>(device_width) / sizes.logical_width : 0;
    // The sizes are plain copies by now, so the proxies can go; they must go before the disconnect
    // frees the connection they use.
    if (xdg_output != nullptr) {
        zxdg_output_v1_destroy(xdg_output);
    }
    if (sizes.manager != nullptr) {
        zxdg_output_manager_v1_destroy(sizes.manager);
    }
    if (sizes.output != nullptr) {
        wl_output_destroy(sizes.output);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return scale;
}
