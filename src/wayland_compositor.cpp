// What a Wayland compositor tells a client before it opens a window: every output's scale (its size in device pixels over its size in logical pixels, as xdg-output gives it) and whether it draws windows' frames.
#include "desktop_scale.hpp"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>

namespace {

struct OutputSizes {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg_output = nullptr;
    bool sideways = false;  // turned a quarter, so its mode's sides are swapped
    int device_width = 0;   // of its current mode
    int device_height = 0;
    int logical_width = 0;
};

// The outputs in the order the compositor lists them; a list, so that each
// keeps its place while its listeners hold it.
struct Globals {
    std::list<OutputSizes> outputs;
    zxdg_output_manager_v1* manager = nullptr;
    bool server_side_frames = false;
};

void on_geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                 int32_t transform)
{
    // The odd transforms are the quarter turns, flipped or not.
    static_cast<OutputSizes*>(data)->sideways = (transform & 1) != 0;
}

void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        static_cast<OutputSizes*>(data)->device_width = width;
        static_cast<OutputSizes*>(data)->device_height = height;
    }
}

void ignore_done(void*, wl_output*) {}
void ignore_scale(void*, wl_output*, int32_t) {}

constexpr wl_output_listener OUTPUT_LISTENER = {on_geometry, on_mode, ignore_done, ignore_scale, nullptr, nullptr};

void on_logical_size(void* data, zxdg_output_v1*, int32_t width, int32_t)
{
    static_cast<OutputSizes*>(data)->logical_width = width;
}

void ignore_position(void*, zxdg_output_v1*, int32_t, int32_t) {}
void ignore_xdg_done(void*, zxdg_output_v1*) {}

constexpr zxdg_output_v1_listener XDG_OUTPUT_LISTENER = {ignore_position, on_logical_size, ignore_xdg_done, nullptr,
                                                         nullptr};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    // Version 1 of each is all this needs, and every compositor offers it.
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        OutputSizes& sizes = globals->outputs.emplace_back();
        sizes.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        wl_output_add_listener(sizes.output, &OUTPUT_LISTENER, &sizes);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && globals->manager == nullptr) {
        globals->manager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
    } else if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        // The compositor draws the frames of the windows that ask it to,
        // as SDL's do wherever it offers this.
        globals->server_side_frames = true;
    }
}

void ignore_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener REGISTRY_LISTENER = {on_global, ignore_global_remove};

// Its device pixels for each logical pixel; 0 where xdg-output gave no size.
double scale_of(const OutputSizes& sizes)
{
    const int device_width = sizes.sideways ? sizes.device_height : sizes.device_width;
    return sizes.logical_width > 0 ? static_cast<double>(device_width) / sizes.logical_width : 0;
}

}  // namespace

WaylandCompositor wayland_compositor()
{
    WaylandCompositor compositor;
    // With no WAYLAND_DISPLAY the client library would try a default socket.
    if (std::getenv("WAYLAND_DISPLAY") == nullptr) {
        return compositor;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return compositor;
    }
    compositor.connected = true;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &globals);
    wl_display_roundtrip(display);
    if (globals.manager != nullptr) {
        for (OutputSizes& sizes : globals.outputs) {
            sizes.xdg_output = zxdg_output_manager_v1_get_xdg_output(globals.manager, sizes.output);
            zxdg_output_v1_add_listener(sizes.xdg_output, &XDG_OUTPUT_LISTENER, &sizes);
        }
    }
    // The outputs' modes and their logical sizes, all in one.
    wl_display_roundtrip(display);
    compositor.server_side_frames = globals.server_side_frames;
    for (OutputSizes& sizes : globals.outputs) {
        compositor.output_scales.push_back(scale_of(sizes));
        if (sizes.xdg_output != nullptr) {
            zxdg_output_v1_destroy(sizes.xdg_output);
        }
        wl_output_destroy(sizes.output);
    }
    if (globals.manager != nullptr) {
        zxdg_output_manager_v1_destroy(globals.manager);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return compositor;
}
