/*
 * Turns a LineChart into a picture in memory and hands it over as RGBA bytes, a PNG file or both.
 * Draw checks the chart, finds one x range for all panels, then paints title, legend, panels and x
 * label onto a surface that passes to the caller. A panel works out its own y range and maps data
 * to pixels with two small functions. Both public functions destroy the surface before they drop
 * the caches Cairo and fontconfig share.
 */
#include "platform/backend/cairo/LineChart.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ringfall::platform {

namespace {

// Lets a unique_ptr own the surface, so the early returns in Draw free it.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

constexpr double kPi = 3.14159265358979323846;
// Pixels kept free around the panels: the left margin holds the tick numbers and the turned y
// label, the axis height the x ticks and the x label.
constexpr double kMarginLeft = 90, kMarginRight = 30, kTitleHeight = 80, kAxisHeight = 60, kPanelGap = 40;

void SetColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks over `span`.
double NiceStep(double span, int count) {
  // Written as a negation so that a NaN span leaves here too; the logarithm below needs a span
  // above zero.
  if (!(span > 0)) return 1;
  double raw = span / count;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double f = raw / power;
  // A span of 100 with a count of 6 gives raw 16.7, power 10 and f 1.67, so the step is 20.
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * power;
}

// The decimals follow the step: 0.5 gives ceil(0.30) = 1 place, 0.02 gives ceil(1.70) = 2.
std::string TickText(double v, double step) {
  char buf[32];
  if (step >= 1 || std::fabs(v) >= 1000)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(std::ceil(-std::log10(step))), v);
  return buf;
}

// alignX and alignY choose the point of the text's ink box that lands on (x, y): 0 is left or top,
// 0.5 the middle, 1 right or bottom.
void Text(cairo_t* cr, const std::string& s, double x, double y, double size, double alignX, double alignY,
          bool bold = false) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // The bearings lead from the pen's origin to the corner of the ink, so taking them off places
  // the ink itself.
  cairo_move_to(cr, x - e.x_bearing - e.width * alignX, y - e.y_bearing - e.height * alignY);
  cairo_show_text(cr, s.c_str());
}

// Starts inside out, lo above hi, so the first value added sets both ends and Empty can tell that
// none was.
struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    if (std::isnan(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return lo > hi; }
  // Room around the data, and some height for a flat line.
  void Pad() {
    // A panel without values still gets an axis: 0 to 1, padded to -0.05 to 1.05.
    if (Empty()) lo = 0, hi = 1;
    // A flat line at 5 becomes 4 to 6, then 3.9 to 6.1 with the padding, which puts it at mid
    // height.
    if (hi - lo < 1e-9) lo -= 1, hi += 1;
    double pad = (hi - lo) * 0.05;
    lo -= pad;
    hi += pad;
  }
};

// xr comes from Draw, already widened when all points share one x, so px has a span to divide by.
void DrawPanel(cairo_t* cr, const ChartPanel& panel, Range xr, double left, double top, double w, double h) {
  Range yr;
  for (auto& s : panel.series)
    for (auto& p : s.points) yr.Add(p.second);
  yr.Pad();
  if (!std::isnan(panel.yMin)) yr.lo = panel.yMin;
  if (!std::isnan(panel.yMax)) yr.hi = panel.yMax;
  // A fixed end can lie beyond the data: yMin = 10 over data that ends at 5 puts hi below lo, and
  // the range becomes 10 to 11.
  if (yr.hi <= yr.lo) yr.hi = yr.lo + 1;
  auto px = [&](double x) { return left + (x - xr.lo) / (xr.hi - xr.lo) * w; };
  // Pixel rows count downward and values upward, so lo maps to the bottom edge and hi to the top.
  auto py = [&](double y) { return top + h - (y - yr.lo) / (yr.hi - yr.lo) * h; };

  // Grid and ticks.
  cairo_set_line_width(cr, 1);
  double ys = NiceStep(yr.hi - yr.lo, 6);
  // Begins at the first multiple of the step inside the range. The slack at the end keeps a last
  // tick that repeated adding has pushed a hair past hi.
  for (double y = std::ceil(yr.lo / ys) * ys; y <= yr.hi + ys * 1e-6; y += ys) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    // The half pixel centres a line of width 1 on one pixel row; on a whole number it would blur
    // across two.
    cairo_move_to(cr, left, std::round(py(y)) + 0.5);
    cairo_line_to(cr, left + w, std::round(py(y)) + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    Text(cr, TickText(y, ys), left - 8, py(y), 13, 1.0, 0.5);
  }
  double xs = NiceStep(xr.hi - xr.lo, 10);
  for (double x = std::ceil(xr.lo / xs) * xs; x <= xr.hi + xs * 1e-6; x += xs) {
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_move_to(cr, std::round(px(x)) + 0.5, top);
    cairo_line_to(cr, std::round(px(x)) + 0.5, top + h);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    Text(cr, TickText(x, xs), px(x), top + h + 6, 13, 0.5, 0.0);
  }
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_rectangle(cr, left + 0.5, top + 0.5, w - 1, h - 1);
  cairo_stroke(cr);

  // The y label, turned up the left side.
  cairo_save(cr);
  cairo_translate(cr, 22, top + h / 2);
  cairo_rotate(cr, -kPi / 2);
  Text(cr, panel.yLabel, 0, 0, 15, 0.5, 0.5);
  cairo_restore(cr);

  // The lines, clipped to the panel.
  cairo_save(cr);
  // With a fixed yMin or yMax, points can fall outside the panel; the clip keeps them off the
  // title and the other panels until the restore below.
  cairo_rectangle(cr, left, top, w, h);
  cairo_clip(cr);
  for (auto& s : panel.series) {
    SetColor(cr, s.color);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double dash[] = {9, 6};
    cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
    // False makes the next point start a new piece: y values 1, 2, NaN, 4 join the first two and
    // leave the last as a lone dot.
    bool drawing = false;
    for (auto& p : s.points) {
      if (std::isnan(p.second)) {
        drawing = false;
        continue;
      }
      if (drawing)
        cairo_line_to(cr, px(p.first), py(p.second));
      else
        cairo_move_to(cr, px(p.first), py(p.second));
      drawing = true;
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    for (auto& p : s.points) {
      if (std::isnan(p.second)) continue;
      // The fill also clears the path, so no line runs from one dot to the next.
      cairo_arc(cr, px(p.first), py(p.second), 3.0, 0, 2 * kPi);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// One row under the title: every series label once, in the order met.
void DrawLegend(cairo_t* cr, const LineChart& chart, double y) {
  // Pointers into the chart, which outlives this call. A label used in several panels takes its
  // colour and dashes from the first series met.
  std::vector<const ChartSeries*> entries;
  for (auto& panel : chart.panels)
    for (auto& s : panel.series)
      if (!s.label.empty() &&
          std::none_of(entries.begin(), entries.end(), [&](const ChartSeries* e) { return e->label == s.label; }))
        entries.push_back(&s);
  double x = kMarginLeft;
  const double dash[] = {9, 6};
  for (const ChartSeries* s : entries) {
    SetColor(cr, s->color);
    cairo_set_line_width(cr, 2.5);
    cairo_set_dash(cr, dash, s->dashed ? 2 : 0, 0);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 34, y);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_text_extents_t e;
    cairo_set_font_size(cr, 14);
    cairo_text_extents(cr, s->label.c_str(), &e);
    Text(cr, s->label, x + 42, y, 14, 0.0, 0.5);
    x += 42 + e.x_advance + 30;
  }
}

// Gives an empty Surface, with the reason in error, on failure.
Surface Draw(const LineChart& chart, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return Surface{};
  };
  if (chart.panels.empty()) return fail("the chart has no panels");
  if (chart.width < 200 || chart.height < 150 || chart.width > 16384 || chart.height > 16384)
    return fail("the chart size is out of range");
  Range xr;
  for (auto& panel : chart.panels)
    for (auto& s : panel.series)
      for (auto& p : s.points) xr.Add(p.first);
  if (xr.Empty()) return fail("the chart has no points");
  // Points that all sit at x = 3 get the range 2.5 to 3.5 and stand in the middle.
  if (xr.hi - xr.lo < 1e-9) xr.lo -= 0.5, xr.hi += 0.5;

  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, chart.width, chart.height));
  // Cairo returns a surface in an error state rather than null, so the status has to be asked.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return fail("Cairo cannot make the picture");
  Context cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
  Text(cr.get(), chart.title, chart.width / 2.0, 14, 20, 0.5, 0.0, true);
  DrawLegend(cr.get(), chart, 46);

  const double w = chart.width - kMarginLeft - kMarginRight;
  const int n = static_cast<int>(chart.panels.size());
  // A height of 1000 with two panels leaves 1000 - 80 - 60 - 40 = 820, or 410 for each.
  const double h = (chart.height - kTitleHeight - kAxisHeight - kPanelGap * (n - 1)) / n;
  if (h < 40) return fail("the chart is too small for its panels");
  for (int i = 0; i < n; ++i)
    DrawPanel(cr.get(), chart.panels[static_cast<size_t>(i)], xr, kMarginLeft, kTitleHeight + i * (h + kPanelGap), w,
              h);
  cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
  Text(cr.get(), chart.xLabel, kMarginLeft + w / 2, chart.height - 8, 15, 0.5, 1.0);
  // A Cairo context keeps its first error and ignores later drawing, so one check here covers all
  // the steps above.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return fail(cairo_status_to_string(cairo_status(cr.get())));
  cairo_surface_flush(surface.get());
  return surface;
}

void CopyPixels(cairo_surface_t* s, ChartImage& image) {
  image.width = cairo_image_surface_get_width(s);
  image.height = cairo_image_surface_get_height(s);
  // Cairo may pad its rows, so the source moves by the stride while the output rows are packed
  // tight.
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  image.rgba.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      uint32_t p;
      std::memcpy(&p, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4, 4);
      uint8_t* o =
          &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
      // Premultiplied ARGB in native order; the picture is opaque (painted white first).
      o[0] = static_cast<uint8_t>(p >> 16);
      o[1] = static_cast<uint8_t>(p >> 8);
      o[2] = static_cast<uint8_t>(p);
      o[3] = static_cast<uint8_t>(p >> 24);
    }
}

}  // namespace

Color ChartImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

// Cairo and the font library behind it keep caches for the life of the process;
// the charts are drawn seldom, so they are let go of after each one (nothing else
// in the game draws with Cairo or looks fonts up through fontconfig; it starts
// again by itself when it is next used).
void ReleaseCaches() {
  // Both resets need the Cairo objects gone, so callers destroy their surface first. Cairo goes
  // before fontconfig because its font caches hold fontconfig objects.
  cairo_debug_reset_static_data();
  FcFini();
}

bool DrawLineChart(const LineChart& chart, ChartImage& image, std::string* error) {
  {
    Surface s = Draw(chart, error);
    if (!s) return false;
    CopyPixels(s.get(), image);
  }
  ReleaseCaches();
  return true;
}

bool WriteLineChartPng(const LineChart& chart, const std::filesystem::path& png, std::string* error,
                       ChartImage* image) {
  cairo_status_t st = CAIRO_STATUS_SUCCESS;
  {
    Surface s = Draw(chart, error);
    if (!s) return false;
    if (image) CopyPixels(s.get(), *image);
    // The status outlives the scope, so the caches are released whether or not the file could be
    // written. The copy into image is already made by then.
    st = cairo_surface_write_to_png(s.get(), png.string().c_str());
  }
  ReleaseCaches();
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot write " + png.string() + ": " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace ringfall::platform
