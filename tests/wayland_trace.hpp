// What a game's window is on Wayland, read from the client's side of the protocol (WAYLAND_DEBUG=client): its surface, the buffer it shows, and the frame drawn around it.
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

// The number that starts at `at`, after any spaces, a minus sign allowed;
// -1 if none does.
inline long number_at(const std::string& text, std::size_t at)
{
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    const std::size_t digits = at < text.size() && text[at] == '-' ? at + 1 : at;
    if (digits >= text.size() || std::isdigit(static_cast<unsigned char>(text[digits])) == 0) {
        return -1;
    }
    return std::strtol(text.c_str() + at, nullptr, 10);
}

// The text from `from` to the first `end` after it; empty if there is none.
inline std::string text_until(const std::string& text, std::size_t from, char end)
{
    const std::size_t until = from == std::string::npos ? from : text.find(end, from);
    return until == std::string::npos ? "" : text.substr(from, until - from);
}

// The window's objects: its surface is the one that became an xdg_surface
// last (SDL 2.32 makes its window twice); the cursor's surfaces and a frame's
// are others. Objects are named interface@id, and from libwayland 1.22 on
// interface#id.
struct TracedWindow {
    std::size_t made = std::string::npos;  // where it became an xdg_surface
    std::string xdg_surface;
    std::string surface;
};

inline TracedWindow traced_window(const std::string& log)
{
    // get_xdg_surface(new id xdg_surface@N, wl_surface@M)
    const std::string made_key = "get_xdg_surface(new id ";
    TracedWindow window;
    window.made = log.rfind(made_key);
    if (window.made == std::string::npos) {
        return window;
    }
    const std::size_t id = window.made + made_key.size();
    window.xdg_surface = text_until(log, id, ',');
    const std::size_t surface = log.find(", ", id);
    window.surface = surface == std::string::npos ? "" : text_until(log, surface + 2, ')');
    return window;
}

// The buffer last attached to surface `surface` after `from`, and where; an
// empty id where none was, a nil attach included.
struct Attached {
    std::size_t at = std::string::npos;
    std::string buffer;
};

inline Attached attached_buffer(const std::string& log, const std::string& surface, std::size_t from)
{
    const std::string attach_key = surface + ".attach(";
    Attached attached;
    attached.at = log.rfind(attach_key);
    if (attached.at == std::string::npos || attached.at < from) {
        return {};
    }
    attached.buffer = text_until(log, attached.at + attach_key.size(), ',');
    if (attached.buffer == "nil") {
        attached.buffer.clear();
    }
    return attached;
}

// The size of the buffer last attached to the window's surface: "WxH", or empty.
inline std::string attached_buffer_size(const std::string& log)
{
    const TracedWindow window = traced_window(log);
    const Attached attached = window.surface.empty() ? Attached{} : attached_buffer(log, window.surface, window.made);
    if (attached.buffer.empty()) {
        return "";
    }
    // The latest buffer of that id made before it was attached:
    // create_buffer(new id BUFFER, offset, width, height, stride, format).
    const std::string create_key = "create_buffer(new id " + attached.buffer + ", ";
    const std::size_t created = log.rfind(create_key, attached.at);
    if (created == std::string::npos) {
        return "";
    }
    const std::size_t width_at = log.find(", ", created + create_key.size());
    const std::size_t height_at = width_at == std::string::npos ? width_at : log.find(", ", width_at + 2);
    if (height_at == std::string::npos) {
        return "";
    }
    return std::to_string(number_at(log, width_at + 2)) + "x" + std::to_string(number_at(log, height_at + 2));
}

// The window's surface in logical pixels, "WxH": the size a viewport gives
// it where it has one (a fractional scale), else its buffer's over the
// buffer's scale; empty before it has a buffer.
inline std::string traced_surface_size(const std::string& log)
{
    const TracedWindow window = traced_window(log);
    const std::string buffer = attached_buffer_size(log);
    if (buffer.empty()) {
        return "";
    }
    // get_viewport(new id wp_viewport@N, wl_surface@M), then set_destination(width, height)
    const std::string viewport_key = ", " + window.surface + ")";
    const std::string get_key = "get_viewport(new id ";
    std::string viewport;
    for (std::size_t at = log.find(get_key); at != std::string::npos; at = log.find(get_key, at + 1)) {
        const std::string line = text_until(log, at, '\n');
        if (line.find(viewport_key) != std::string::npos) {
            viewport = text_until(line, get_key.size(), ',');
        }
    }
    const std::string destination_key = viewport + ".set_destination(";
    const std::size_t destination = viewport.empty() ? std::string::npos : log.rfind(destination_key);
    if (destination != std::string::npos) {
        const std::size_t height_at = log.find(", ", destination);
        return std::to_string(number_at(log, destination + destination_key.size())) + "x" +
               std::to_string(height_at == std::string::npos ? -1 : number_at(log, height_at + 2));
    }
    const std::string scale_key = window.surface + ".set_buffer_scale(";
    const std::size_t scale_at = log.rfind(scale_key);
    const long scale = scale_at == std::string::npos ? 1 : number_at(log, scale_at + scale_key.size());
    const long width = number_at(buffer, 0);
    const long height = number_at(buffer, buffer.find('x') + 1);
    return scale <= 0 ? "" : std::to_string(width / scale) + "x" + std::to_string(height / scale);
}

// The window's frame as its client draws it: surfaces of its own placed on
// the window's (subsurfaces), the title bar among them, and the window's
// geometry, which with a title bar above the game reaches above its surface.
struct FrameSurface {
    std::string surface;
    long x = 0;  // where it sits on the window's surface, as its last set_position put it
    long y = 0;
};

struct TracedFrame {
    int subsurfaces = 0;  // of the window's surface
    int drawn = 0;        // of those, the ones with a buffer attached
    std::vector<FrameSurface> surfaces;
    long x = 0;           // the window's geometry, as its last set_window_geometry gave it
    long y = 0;
    long width = -1;
    long height = -1;
};

inline TracedFrame traced_frame(const std::string& log)
{
    const TracedWindow window = traced_window(log);
    TracedFrame frame;
    if (window.surface.empty()) {
        return frame;
    }
    // get_subsurface(new id wl_subsurface@N, wl_surface@CHILD, wl_surface@PARENT)
    const std::string parent = ", " + window.surface + ")";
    const std::string sub_key = "get_subsurface(new id ";
    for (std::size_t at = log.find(sub_key, window.made); at != std::string::npos; at = log.find(sub_key, at + 1)) {
        const std::string line = text_until(log, at, '\n');
        if (line.find(parent) == std::string::npos) {
            continue;
        }
        ++frame.subsurfaces;
        const std::size_t child = line.find(", ");
        FrameSurface placed;
        placed.surface = child == std::string::npos ? "" : text_until(line, child + 2, ',');
        frame.drawn += !placed.surface.empty() && !attached_buffer(log, placed.surface, at).buffer.empty() ? 1 : 0;
        // get_subsurface(new id wl_subsurface@N, ...), then wl_subsurface@N.set_position(x, y)
        const std::string position_key = text_until(line, sub_key.size(), ',') + ".set_position(";
        const std::size_t position = log.rfind(position_key);
        if (position != std::string::npos && position > at) {
            placed.x = number_at(log, position + position_key.size());
            placed.y = number_at(log, log.find(',', position) + 1);
        }
        frame.surfaces.push_back(placed);
    }
    // set_window_geometry(x, y, width, height)
    const std::string geometry_key = window.xdg_surface + ".set_window_geometry(";
    const std::size_t geometry = log.rfind(geometry_key);
    if (geometry != std::string::npos && geometry > window.made) {
        std::size_t at = geometry + geometry_key.size();
        long* fields[] = {&frame.x, &frame.y, &frame.width, &frame.height};
        for (long* field : fields) {
            *field = number_at(log, at);
            at = log.find(',', at);
            at = at == std::string::npos ? log.size() : at + 1;
        }
    }
    return frame;
}
