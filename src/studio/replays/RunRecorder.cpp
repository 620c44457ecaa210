// Recording a run: the backend wrapped, the start written, the remote values and
// every attempt's digest noted as the run goes.
#include "app/Session.h"
#include "platform/io/Files.h"
#include "services/LocalRemoteConfig.h"
#include "services/ServiceHost.h"
#include "studio/Replays.h"
#include "studio/replays/Digests.h"
#include "studio/replays/ReplayedRemoteConfig.h"
#include "studio/replays/RunStart.h"

namespace ringfall::studio {

using namespace platform;
using namespace detail;

namespace {

// The files of the data folder a run starts from.
const char* const kDataFiles[] = {"save.dat", "prefs.json"};

}  // namespace

RunRecorder::~RunRecorder() {
  if (begun_ && app::Session::AttemptObserver) app::Session::AttemptObserver = nullptr;
}

std::unique_ptr<Backend> RunRecorder::Wrap(std::unique_ptr<Backend> inner) {
  return std::make_unique<RecordingBackend>(std::move(inner), writer_, GameChecksum);
}

bool RunRecorder::Begin(Engine& engine, const std::filesystem::path& file, std::string& error) {
  ReplayStart start;
  start.buildId = BuildId();
  start.seed = engine.seed();
  start.smoothFrameTime = engine.backend().SmoothsFrameTime();
  for (const char* name : kDataFiles) {
    if (auto bytes = Files::ReadText(engine.dataDir() / name, 4u << 20))
      start.files.emplace_back(name, std::move(*bytes));
  }
  start.values = StartValues();
  services::ServiceHost& host = services::ServiceHost::Of(engine);
  start.values.emplace_back("services.available", host.options().servicesAvailable ? "true" : "false");
  start.values.emplace_back("services.ads", services::AdsBehaviourName(host.options().ads));
  if (!writer_->Open(file, start, error)) return false;
  begun_ = true;
  // The run's remote values go through a recorder: the same service, made as the host makes it.
  services::RemoteConfigSettings rc;
  rc.source = host.options().remoteConfig;
  rc.cacheFile = services::ServiceHost::RemoteConfigCache(engine);
  rc.timeout = host.options().fetchTimeout;
  rc.cacheExpiry = host.options().cacheExpiry;
  host.SetRemoteConfig(
      std::make_unique<RecordingRemoteConfig>(std::make_unique<services::LocalRemoteConfig>(engine, rc), writer_));
  auto writer = writer_;
  app::Session::AttemptObserver = [writer](const app::Attempt& a) {
    writer->Mark(writer->FrameCount(), AttemptDigest(a, writer->FrameCount()));
  };
  return true;
}

void RunRecorder::Finish() {
  if (!begun_) return;
  app::Session::AttemptObserver = nullptr;
  writer_->Mark(writer_->FrameCount(), Digest(kEndDigest, writer_->FrameCount()));
  writer_->Close();
  begun_ = false;
}

}  // namespace ringfall::studio
