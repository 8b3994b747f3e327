// The eleven pictures and the desktop icon: an RGB canvas, anti-aliased shapes, SDL_ttf lettering, BMP output.
#include "assets.hpp"

#include "presentation.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// One palette for everything. The window is RGB565, where gradients band, so
// every area is one flat colour; none is near black, because the game dims
// pictures with black rows.
constexpr Rgb FACE = {248, 238, 214};         // warm cream cell faces
constexpr Rgb FACE_SHADOW = {226, 210, 178};  // the soft shadow a mark casts on a face
constexpr Rgb DEEP = {46, 60, 106};           // grid lines and the panel
constexpr Rgb DEEP_RAISED = {64, 82, 136};    // the status frame on the panel
constexpr Rgb DEEP_EDGE = {96, 116, 172};     // its rim
constexpr Rgb CROSS = {214, 62, 50};          // crosses
constexpr Rgb NOUGHT = {16, 146, 152};        // noughts
constexpr Rgb GOLD = {246, 196, 76};          // lit buttons and the "&"
constexpr Rgb GOLD_LIGHT = {252, 226, 150};   // a button's top highlight
constexpr Rgb GOLD_EDGE = {180, 118, 34};     // a button's rim
constexpr Rgb BUTTON_TEXT = DEEP;
constexpr Rgb PANEL_TEXT = FACE;

// Lettering keeps at least this far inside whatever it sits on.
constexpr int TEXT_MARGIN = 3;

// A mark's shape as fractions of the square it is drawn in.
constexpr double CROSS_ARM = 0.265;      // centre to arm end, along each axis
constexpr double NOUGHT_RADIUS = 0.285;  // centre of the ring's stroke
constexpr double STROKE_HALF = 0.087;    // half the stroke width
constexpr double SHADOW_OFFSET = 0.03;   // down and to the right

// Button plates: a rounded rectangle inset from the 80x40 band, with a rim.
constexpr int PLATE_INSET_X = 4;
constexpr int PLATE_INSET_Y = 4;
constexpr double PLATE_RADIUS = 8.0;
constexpr double PLATE_RIM = 2.0;
constexpr int PLATE_HIGHLIGHT = 2;  // rows of highlight under the top rim
constexpr int BUTTON_TEXT_SIZE = 12;

// Status pictures: a small cell-coloured tile with the mark, then a word or two.
constexpr int STATUS_FRAME_INSET = 2;
constexpr double STATUS_FRAME_RADIUS = 6.0;
constexpr double STATUS_FRAME_RIM = 1.0;
constexpr int STATUS_TILE = 26;
constexpr int STATUS_TILE_X = 7;
constexpr double TILE_RADIUS = 4.0;
constexpr int STATUS_TEXT_SIZE = 12;

// The title: three stacked words over an X tile and an O tile.
constexpr int TITLE_WORD_SIZE = 15;
constexpr int TITLE_AMPERSAND_SIZE = 16;
constexpr int TITLE_TOP_BASELINE = 24;
constexpr int TITLE_MIDDLE_BASELINE = 46;
constexpr int TITLE_BOTTOM_BASELINE = 68;
constexpr int TITLE_TILE = 28;
constexpr int TITLE_TILE_Y = 80;
constexpr int TITLE_TILE_GAP = 8;

struct Canvas {
    int width;
    int height;
    std::vector<Rgb> pixels;
};

Canvas blank_canvas(int width, int height, Rgb colour)
{
    return Canvas{width, height, std::vector<Rgb>(static_cast<std::size_t>(width * height), colour)};
}

Rgb& pixel_at(Canvas& canvas, int x, int y)
{
    return canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)];
}

std::uint8_t mix_channel(std::uint8_t under, std::uint8_t over, int alpha)
{
    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

void blend_pixel(Canvas& canvas, int x, int y, Rgb colour, int alpha)
{
    Rgb& p = pixel_at(canvas, x, y);
    p = Rgb{mix_channel(p.r, colour.r, alpha), mix_channel(p.g, colour.g, alpha),
            mix_channel(p.b, colour.b, alpha)};
}

void fill_rect(Canvas& canvas, int x, int y, int width, int height, Rgb colour)
{
    for (int row = y; row < y + height; ++row) {
        for (int col = x; col < x + width; ++col) {
            pixel_at(canvas, col, row) = colour;
        }
    }
}

// Coverage of a pixel by a shape whose edge is `distance` pixels from the
// pixel's centre (negative inside): a one-pixel-wide linear ramp.
int coverage_alpha(double distance)
{
    const double covered = 0.5 - distance;
    if (covered <= 0.0) {
        return 0;
    }
    if (covered >= 1.0) {
        return 255;
    }
    return static_cast<int>(covered * 255.0 + 0.5);
}

// Paints a shape given by its signed distance function, sampled at pixel centres.
template <typename SignedDistance>
void paint(Canvas& canvas, Rgb colour, SignedDistance distance)
{
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const int alpha = coverage_alpha(distance(x + 0.5, y + 0.5));
            if (alpha > 0) {
                blend_pixel(canvas, x, y, colour, alpha);
            }
        }
    }
}

double length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return length(px - ax - t * dx, py - ay - t * dy);
}

struct Box {
    double left;
    double top;
    double right;
    double bottom;
    double radius;
};

double rounded_box_distance(const Box& box, double px, double py)
{
    const double half_w = (box.right - box.left) / 2.0;
    const double half_h = (box.bottom - box.top) / 2.0;
    const double qx = std::abs(px - (box.left + half_w)) - (half_w - box.radius);
    const double qy = std::abs(py - (box.top + half_h)) - (half_h - box.radius);
    const double outside = length(std::max(qx, 0.0), std::max(qy, 0.0));
    const double inside = std::min(std::max(qx, qy), 0.0);
    return outside + inside - box.radius;
}

Box shrink(const Box& box, double by)
{
    return Box{box.left + by, box.top + by, box.right - by, box.bottom - by, box.radius - by};
}

void paint_box(Canvas& canvas, const Box& box, Rgb colour)
{
    paint(canvas, colour, [&](double x, double y) { return rounded_box_distance(box, x, y); });
}

// A rounded plate with a rim of `rim` pixels.
void paint_plate(Canvas& canvas, const Box& outer, double rim, Rgb rim_colour, Rgb fill)
{
    paint_box(canvas, outer, rim_colour);
    paint_box(canvas, shrink(outer, rim), fill);
}

// A mark drawn in the square at (left, top) with side `side`.
struct Square {
    double left;
    double top;
    double side;
};

void paint_cross_shape(Canvas& canvas, const Square& sq, double shift, Rgb colour)
{
    const double cx = sq.left + sq.side / 2.0 + shift;
    const double cy = sq.top + sq.side / 2.0 + shift;
    const double arm = sq.side * CROSS_ARM;
    const double half = sq.side * STROKE_HALF;
    paint(canvas, colour, [&](double x, double y) {
        const double down = segment_distance(x, y, cx - arm, cy - arm, cx + arm, cy + arm);
        const double up = segment_distance(x, y, cx - arm, cy + arm, cx + arm, cy - arm);
        return std::min(down, up) - half;
    });
}

void paint_nought_shape(Canvas& canvas, const Square& sq, double shift, Rgb colour)
{
    const double cx = sq.left + sq.side / 2.0 + shift;
    const double cy = sq.top + sq.side / 2.0 + shift;
    const double radius = sq.side * NOUGHT_RADIUS;
    const double half = sq.side * STROKE_HALF;
    paint(canvas, colour, [&](double x, double y) {
        return std::abs(length(x - cx, y - cy) - radius) - half;
    });
}

enum class Mark { cross, nought };

// A mark with its shadow, on whatever face colour is already there.
void paint_mark(Canvas& canvas, const Square& sq, Mark mark)
{
    const double shadow = std::max(1.0, std::round(sq.side * SHADOW_OFFSET));
    if (mark == Mark::cross) {
        paint_cross_shape(canvas, sq, shadow, FACE_SHADOW);
        paint_cross_shape(canvas, sq, 0.0, CROSS);
    } else {
        paint_nought_shape(canvas, sq, shadow, FACE_SHADOW);
        paint_nought_shape(canvas, sq, 0.0, NOUGHT);
    }
}

// A small cell-coloured tile carrying a mark, for the panel.
void paint_tile(Canvas& canvas, int left, int top, int side, Mark mark)
{
    const Box tile = {static_cast<double>(left), static_cast<double>(top),
                      static_cast<double>(left + side), static_cast<double>(top + side), TILE_RADIUS};
    paint_box(canvas, tile, FACE);
    paint_mark(canvas, Square{static_cast<double>(left), static_cast<double>(top),
                              static_cast<double>(side)},
               mark);
}

// ---- Lettering ----

std::string font_path;  // the face every word is set in
bool lettering_ok = true;

// A rendered line of text as coverage, with the bounds of its ink.
struct Text {
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::vector<std::uint8_t> alpha;
    int ink_left = 0;
    int ink_right = -1;
};

Text render_text(const char* utf8, int size)
{
    Text text;
    TTF_Font* font = TTF_OpenFont(font_path.c_str(), size);
    if (font == nullptr) {
        std::fprintf(stderr, "make_assets: cannot open font %s: %s\n", font_path.c_str(), TTF_GetError());
        lettering_ok = false;
        return text;
    }
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8, white);
    text.ascent = TTF_FontAscent(font);
    TTF_CloseFont(font);
    if (surface == nullptr) {
        std::fprintf(stderr, "make_assets: cannot render \"%s\": %s\n", utf8, TTF_GetError());
        lettering_ok = false;
        return text;
    }

    text.width = surface->w;
    text.height = surface->h;
    text.alpha.resize(static_cast<std::size_t>(text.width * text.height));
    text.ink_left = text.width;
    SDL_LockSurface(surface);
    for (int y = 0; y < text.height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          y * surface->pitch);
        for (int x = 0; x < text.width; ++x) {
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
            text.alpha[static_cast<std::size_t>(y * text.width + x)] = a;
            if (a != 0) {
                text.ink_left = std::min(text.ink_left, x);
                text.ink_right = std::max(text.ink_right, x);
            }
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return text;
}

// Where a line of text may put ink: columns left..right-1, rows top..bottom-1.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
};

Area inset_area(const Canvas& canvas, int by)
{
    return Area{by, by, canvas.width - by, canvas.height - by};
}

// Sets a line of text with its ink centred across `area` and its baseline on
// baseline_y; refuses, loudly, ink that would stray outside the area.
void letter(Canvas& canvas, const char* utf8, int size, Rgb colour, const Area& area, int baseline_y)
{
    const Text text = render_text(utf8, size);
    if (text.ink_right < text.ink_left) {
        return;
    }
    const int ink_width = text.ink_right - text.ink_left + 1;
    const int origin_x = (area.left + area.right - ink_width) / 2 - text.ink_left;
    const int origin_y = baseline_y - text.ascent;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            const int alpha = text.alpha[static_cast<std::size_t>(y * text.width + x)];
            if (alpha == 0) {
                continue;
            }
            const int cx = origin_x + x;
            const int cy = origin_y + y;
            if (cx < area.left || cx >= area.right || cy < area.top || cy >= area.bottom) {
                std::fprintf(stderr, "make_assets: \"%s\" at size %d does not fit inside x %d..%d, y %d..%d\n",
                             utf8, size, area.left, area.right - 1, area.top, area.bottom - 1);
                lettering_ok = false;
                return;
            }
            blend_pixel(canvas, cx, cy, colour, alpha);
        }
    }
}

// ---- The pictures ----

// Deep lines between identical cream faces; nothing past the last row or column.
void draw_grid(Canvas& canvas)
{
    const int line = CELL_PITCH - CELL_FACE;
    for (int start = CELL_FACE; start < GRID_SIZE; start += CELL_PITCH) {
        fill_rect(canvas, start, 0, line, GRID_SIZE, DEEP);
        fill_rect(canvas, 0, start, GRID_SIZE, line, DEEP);
    }
}

void draw_cell_mark(Canvas& canvas, Mark mark)
{
    paint_mark(canvas, Square{0.0, 0.0, static_cast<double>(CELL_FACE)}, mark);
}

void draw_x(Canvas& canvas)
{
    draw_cell_mark(canvas, Mark::cross);
}

void draw_o(Canvas& canvas)
{
    draw_cell_mark(canvas, Mark::nought);
}

// The baseline that centres a line of capitals and lower case on `middle`.
int centred_baseline(int middle, int size)
{
    return middle + size * 3 / 8;
}

void draw_title(Canvas& canvas)
{
    const Area area = inset_area(canvas, TEXT_MARGIN);
    letter(canvas, "Noughts", TITLE_WORD_SIZE, PANEL_TEXT, area, TITLE_TOP_BASELINE);
    letter(canvas, "&", TITLE_AMPERSAND_SIZE, GOLD, area, TITLE_MIDDLE_BASELINE);
    letter(canvas, "Crosses", TITLE_WORD_SIZE, PANEL_TEXT, area, TITLE_BOTTOM_BASELINE);
    const int tiles_left = (canvas.width - 2 * TITLE_TILE - TITLE_TILE_GAP) / 2;
    paint_tile(canvas, tiles_left, TITLE_TILE_Y, TITLE_TILE, Mark::cross);
    paint_tile(canvas, tiles_left + TITLE_TILE + TITLE_TILE_GAP, TITLE_TILE_Y, TITLE_TILE, Mark::nought);
}

// A lit button: a gold plate with a rim and a highlight, and its label.
void draw_button(Canvas& canvas, const char* label)
{
    const Box plate = {static_cast<double>(PLATE_INSET_X), static_cast<double>(PLATE_INSET_Y),
                       static_cast<double>(canvas.width - PLATE_INSET_X),
                       static_cast<double>(canvas.height - PLATE_INSET_Y), PLATE_RADIUS};
    paint_plate(canvas, plate, PLATE_RIM, GOLD_EDGE, GOLD_LIGHT);
    Box lower = shrink(plate, PLATE_RIM);
    lower.top += PLATE_HIGHLIGHT;
    paint_box(canvas, lower, GOLD);
    const int inner = static_cast<int>(PLATE_RIM) + TEXT_MARGIN;
    const Area area = {PLATE_INSET_X + inner, PLATE_INSET_Y + inner, canvas.width - PLATE_INSET_X - inner,
                       canvas.height - PLATE_INSET_Y - inner};
    letter(canvas, label, BUTTON_TEXT_SIZE, BUTTON_TEXT, area,
           centred_baseline(canvas.height / 2, BUTTON_TEXT_SIZE));
}

void draw_start_1ply(Canvas& canvas)
{
    draw_button(canvas, "1 Player");
}

void draw_start_2ply(Canvas& canvas)
{
    draw_button(canvas, "2 Players");
}

// The status frame with one or two lines of words to the right of the tile.
void draw_status_frame(Canvas& canvas, const char* line1, const char* line2, Rgb colour)
{
    const Box frame = {static_cast<double>(STATUS_FRAME_INSET), static_cast<double>(STATUS_FRAME_INSET),
                       static_cast<double>(canvas.width - STATUS_FRAME_INSET),
                       static_cast<double>(canvas.height - STATUS_FRAME_INSET), STATUS_FRAME_RADIUS};
    paint_plate(canvas, frame, STATUS_FRAME_RIM, DEEP_EDGE, DEEP_RAISED);
    const int inner = STATUS_FRAME_INSET + static_cast<int>(STATUS_FRAME_RIM) + TEXT_MARGIN;
    const Area area = {STATUS_TILE_X + STATUS_TILE + TEXT_MARGIN, inner, canvas.width - inner,
                       canvas.height - inner};
    const int middle = canvas.height / 2;
    if (line2 == nullptr) {
        letter(canvas, line1, STATUS_TEXT_SIZE, colour, area, centred_baseline(middle, STATUS_TEXT_SIZE));
    } else {
        // Two lines, a line apart, centred as a block.
        const int first = middle - STATUS_TEXT_SIZE / 8;
        letter(canvas, line1, STATUS_TEXT_SIZE, colour, area, first);
        letter(canvas, line2, STATUS_TEXT_SIZE, colour, area, first + STATUS_TEXT_SIZE);
    }
}

void paint_status_tile(Canvas& canvas, Mark mark)
{
    paint_tile(canvas, STATUS_TILE_X, (canvas.height - STATUS_TILE) / 2, STATUS_TILE, mark);
}

void draw_turn_x(Canvas& canvas)
{
    draw_status_frame(canvas, "to", "move", PANEL_TEXT);
    paint_status_tile(canvas, Mark::cross);
}

void draw_turn_o(Canvas& canvas)
{
    draw_status_frame(canvas, "to", "move", PANEL_TEXT);
    paint_status_tile(canvas, Mark::nought);
}

void draw_win_x(Canvas& canvas)
{
    draw_status_frame(canvas, "wins!", nullptr, GOLD);
    paint_status_tile(canvas, Mark::cross);
}

void draw_win_o(Canvas& canvas)
{
    draw_status_frame(canvas, "wins!", nullptr, GOLD);
    paint_status_tile(canvas, Mark::nought);
}

// A draw: the tile holds both marks, half size, side by side.
void draw_win_draw(Canvas& canvas)
{
    draw_status_frame(canvas, "Draw", nullptr, GOLD);
    const int top = (canvas.height - STATUS_TILE) / 2;
    const Box tile = {static_cast<double>(STATUS_TILE_X), static_cast<double>(top),
                      static_cast<double>(STATUS_TILE_X + STATUS_TILE),
                      static_cast<double>(top + STATUS_TILE), TILE_RADIUS};
    paint_box(canvas, tile, FACE);
    const double half = STATUS_TILE / 2.0;
    paint_mark(canvas, Square{static_cast<double>(STATUS_TILE_X), top + half / 2.0, half}, Mark::cross);
    paint_mark(canvas, Square{STATUS_TILE_X + half, top + half / 2.0, half}, Mark::nought);
}

// Each picture's file and size are the game's own (IMAGE_ASSETS); this adds
// only how it is drawn.
struct Picture {
    SDL_Surface* ImageSet::*field;
    Rgb background;
    void (*draw)(Canvas&);
};

const Picture PICTURES[] = {
    {&ImageSet::grid, FACE, draw_grid},
    {&ImageSet::x, FACE, draw_x},
    {&ImageSet::o, FACE, draw_o},
    {&ImageSet::title, DEEP, draw_title},
    {&ImageSet::turn_x, DEEP, draw_turn_x},
    {&ImageSet::turn_o, DEEP, draw_turn_o},
    {&ImageSet::win_x, DEEP, draw_win_x},
    {&ImageSet::win_o, DEEP, draw_win_o},
    {&ImageSet::win_draw, DEEP, draw_win_draw},
    {&ImageSet::start_1ply, DEEP, draw_start_1ply},
    {&ImageSet::start_2ply, DEEP, draw_start_2ply},
};
static_assert(std::size(PICTURES) == std::size(IMAGE_ASSETS), "a drawing for every picture the game loads");

const ImageAsset& asset_of(const Picture& picture)
{
    const ImageAsset* found = std::find_if(std::begin(IMAGE_ASSETS), std::end(IMAGE_ASSETS),
                                           [&](const ImageAsset& asset) { return asset.field == picture.field; });
    return *found;
}

// ---- The desktop icon ----

// A board corner on a deep rounded plate: cream tiles holding the same marks
// the cells show, crosses on one diagonal and noughts on the other. Proportions
// are fractions of the icon's side, so every size looks alike.
// 64 to 512 serve the desktop's icon theme, 192 and 512 the web page's manifest.
constexpr int ICON_SIZES[] = {64, 128, 192, 256, 512};
constexpr double ICON_MARGIN = 0.0625;  // keeps the plate clear of the icon's edge, as desktops expect
constexpr double ICON_PLATE_RADIUS = 0.16;
constexpr double ICON_PLATE_RIM = 1.0 / 64.0;
constexpr double ICON_PADDING = 0.08;  // plate edge to tiles
constexpr double ICON_GAP = 0.05;      // between tiles
constexpr double ICON_TILE_RADIUS = 0.055;

Box icon_plate(int side)
{
    const double margin = side * ICON_MARGIN;
    return Box{margin, margin, side - margin, side - margin, side * ICON_PLATE_RADIUS};
}

void draw_icon(Canvas& canvas)
{
    const int side = canvas.width;
    const Box plate = icon_plate(side);
    // The canvas starts in the rim colour; the alpha mask cuts the plate's outline.
    paint_box(canvas, shrink(plate, std::max(1.0, side * ICON_PLATE_RIM)), DEEP);
    const double padding = side * ICON_PADDING;
    const double gap = side * ICON_GAP;
    const double tile = (plate.right - plate.left - 2.0 * padding - gap) / 2.0;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const double left = plate.left + padding + col * (tile + gap);
            const double top = plate.top + padding + row * (tile + gap);
            paint_box(canvas, Box{left, top, left + tile, top + tile, side * ICON_TILE_RADIUS}, FACE);
            paint_mark(canvas, Square{left, top, tile}, row == col ? Mark::cross : Mark::nought);
        }
    }
}

// The canvas's colours with the plate's coverage as alpha, so the corners are clear.
std::vector<std::uint8_t> icon_rgba(const Canvas& canvas)
{
    const Box plate = icon_plate(canvas.width);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(canvas.pixels.size() * 4);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Rgb& p = canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)];
            rgba.push_back(p.r);
            rgba.push_back(p.g);
            rgba.push_back(p.b);
            rgba.push_back(static_cast<std::uint8_t>(coverage_alpha(rounded_box_distance(plate, x + 0.5, y + 0.5))));
        }
    }
    return rgba;
}

// ---- BMP output ----

// An uncompressed, bottom-up, 24-bit BMP, rows padded to four bytes.
std::vector<std::uint8_t> encode_bmp(const Canvas& canvas)
{
    constexpr std::uint32_t FILE_HEADER = 14;
    constexpr std::uint32_t INFO_HEADER = 40;
    const std::uint32_t stride = (static_cast<std::uint32_t>(canvas.width) * 3 + 3) & ~3u;
    const std::uint32_t image_size = stride * static_cast<std::uint32_t>(canvas.height);

    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put_u32(out, FILE_HEADER + INFO_HEADER + image_size);
    put_u32(out, 0);  // reserved
    put_u32(out, FILE_HEADER + INFO_HEADER);
    put_u32(out, INFO_HEADER);
    put_u32(out, static_cast<std::uint32_t>(canvas.width));
    put_u32(out, static_cast<std::uint32_t>(canvas.height));
    put_u16(out, 1);   // planes
    put_u16(out, 24);  // bits per pixel
    put_u32(out, 0);   // BI_RGB
    put_u32(out, image_size);
    put_u32(out, 0);  // horizontal resolution: none given
    put_u32(out, 0);  // vertical resolution: none given
    put_u32(out, 0);  // palette colours used
    put_u32(out, 0);  // important colours

    for (int y = canvas.height - 1; y >= 0; --y) {
        const std::size_t row_start = out.size();
        for (int x = 0; x < canvas.width; ++x) {
            const Rgb& p = canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)];
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        out.resize(row_start + stride, 0);
    }
    return out;
}

std::string choose_font(const std::string& location)
{
    if (std::filesystem::is_directory(location)) {
        return (std::filesystem::path(location) / "DejaVuSans-Bold.ttf").string();
    }
    return location;
}

}  // namespace

bool make_pictures(const std::filesystem::path& images_dir, const std::string& font_location)
{
    if (TTF_Init() < 0) {
        std::fprintf(stderr, "make_assets: TTF_Init: %s\n", TTF_GetError());
        return false;
    }
    font_path = choose_font(font_location);
    // Find out about a missing face before any picture is written.
    TTF_Font* probe = TTF_OpenFont(font_path.c_str(), TITLE_WORD_SIZE);
    if (probe == nullptr) {
        std::fprintf(stderr, "make_assets: cannot open font %s: %s\n", font_path.c_str(), TTF_GetError());
        TTF_Quit();
        return false;
    }
    TTF_CloseFont(probe);
    lettering_ok = true;
    bool ok = true;
    for (const Picture& picture : PICTURES) {
        const ImageAsset& asset = asset_of(picture);
        Canvas canvas = blank_canvas(asset.width, asset.height, picture.background);
        picture.draw(canvas);
        if (!lettering_ok) {
            ok = false;
            break;
        }
        if (!write_file(images_dir / std::filesystem::path(asset.path).filename(), encode_bmp(canvas))) {
            ok = false;
            break;
        }
    }
    TTF_Quit();
    return ok;
}

bool make_icons(const std::filesystem::path& icons_dir)
{
    for (const int side : ICON_SIZES) {
        const std::string size_name = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path dir = icons_dir / size_name;
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) {
            std::fprintf(stderr, "make_assets: cannot create %s: %s\n", dir.string().c_str(), error.message().c_str());
            return false;
        }
        Canvas canvas = blank_canvas(side, side, DEEP_EDGE);
        draw_icon(canvas);
        const std::vector<std::uint8_t> png = encode_png(side, side, icon_rgba(canvas));
        if (png.empty() || !write_file(dir / "noughts.png", png)) {
            return false;
        }
    }
    return true;
}
