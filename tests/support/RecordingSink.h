#pragma once
// A primary analytics sink that keeps the names of the events it is given.
#include <string>
#include <vector>

#include "services/ServiceInterfaces.h"

namespace ringfall::testing {

class RecordingSink : public services::PrimaryAnalyticsSink {
 public:
  explicit RecordingSink(std::vector<std::string>& out) : out_(out) {}
  void LogEvent(const std::string& name) override { out_.push_back(name); }
  void LogEvent(const std::string& name, const std::vector<services::AnalyticsParameter>&) override {
    out_.push_back(name);
  }
  void SetUserProperty(const std::string&, const std::string&) override {}
  void SetUserId(const std::string&) override {}
  void SetAnalyticsCollectionEnabled(bool) override {}

 private:
  std::vector<std::string>& out_;
};

}  // namespace ringfall::testing
