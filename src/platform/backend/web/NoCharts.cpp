// The browser build draws no report charts: the studio tools that make them
// (the difficulty report) run their games in worker processes, which a page has
// not, and Cairo is not built for the web. Asking for one says so.
#include "platform/backend/cairo/LineChart.h"

namespace ringfall::platform {

Color ChartImage::At(int, int) const { return Color::Clear(); }

bool DrawLineChart(const LineChart&, ChartImage& image, std::string* error) {
  image = {};
  if (error) *error = "report charts are drawn by the desktop build (Cairo); the browser build has none";
  return false;
}

bool WriteLineChartPng(const LineChart& chart, const std::filesystem::path&, std::string* error, ChartImage* image) {
  ChartImage none;
  return DrawLineChart(chart, image ? *image : none, error);
}

}  // namespace ringfall::platform
