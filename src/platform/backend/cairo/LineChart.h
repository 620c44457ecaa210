#pragma once
// Line charts drawn with Cairo into a PNG file, for the studio tools' reports.
// No Cairo header is needed to use it.
//
//   LineChart chart;
//   chart.title = "Win rate";
//   chart.panels.push_back({"Won (%)", 0.0, 100.0, {{"player model", {0.2f, 0.4f, 0.8f, 1}, false, points}}});
//   WriteLineChartPng(chart, "report.png", &error);
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Math.h"

namespace ringfall::platform {

struct ChartSeries {
  std::string label;  // shown in the panel's legend
  Color color;
  bool dashed = false;
  // (x, y) in data units, in x order; a NaN y leaves a gap in the line.
  std::vector<std::pair<double, double>> points;
};

struct ChartPanel {
  std::string yLabel;
  // The y range; NaN ends are taken from the data (with a little room).
  double yMin = std::numeric_limits<double>::quiet_NaN();
  double yMax = std::numeric_limits<double>::quiet_NaN();
  std::vector<ChartSeries> series;
};

// Panels stacked from the top, sharing the x axis.
struct LineChart {
  std::string title;
  std::string xLabel;
  int width = 1200, height = 1000;  // pixels
  std::vector<ChartPanel> panels;
};

struct ChartImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;     // rows from the top down
  Color At(int x, int y) const;  // transparent black out of range
};

// Draws the chart; false (with `error`) when there is nothing to draw or Cairo fails.
bool DrawLineChart(const LineChart& chart, ChartImage& image, std::string* error = nullptr);
// Draws the chart and writes it as a PNG file; the picture is also left in `image` when given.
bool WriteLineChartPng(const LineChart& chart, const std::filesystem::path& png, std::string* error = nullptr,
                       ChartImage* image = nullptr);

}  // namespace ringfall::platform
