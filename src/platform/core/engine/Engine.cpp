// The current engine: making one (its input, resources, tweens, routines and
// store) and tearing it down in a safe order.
#include "platform/core/Engine.h"

#include <chrono>

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/tween/Tween.h"

namespace ringfall::platform {

namespace detail {
void SetCurrentTable(ObjectTable* t);
}

namespace {
Engine* g_engine = nullptr;
}  // namespace

Engine& Engine::Current() { return *g_engine; }
bool Engine::HasCurrent() { return g_engine != nullptr; }

Engine::Engine(EngineOptions options, std::unique_ptr<Backend> backend)
    : options_(std::move(options)), backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<HeadlessBackend>(options_.fixedFrameTime);
  static uint64_t runs = 0;
  runId_ = ++runs;
  previousEngine_ = g_engine;
  g_engine = this;
  detail::SetCurrentTable(&table_);

  seed_ = options_.seed ? options_.seed
                        : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::InitState(seed_);
  scenes_.push_back({kDontDestroyOnLoadScene, "DontDestroyOnLoad", true});
  scenes_.push_back({1, "", true});
  input_.SetScreenSize(options_.screenWidth, options_.screenHeight);

  dataDir_ = ResolveDataFolder(options_.dataDir);
  resources_ = std::make_unique<Resources>();
  tweens_ = std::make_unique<TweenManager>();
  routines_ = std::make_unique<RoutineScheduler>();
  store_ = std::make_unique<KeyValueStore>(dataDir_.empty() ? std::filesystem::path{} : dataDir_ / "prefs.json");
  backend_->Attach(*this);
}

Engine::~Engine() {
  // Tear down in an order where nothing is called on freed memory: routines and
  // tweens first (they hold callbacks into components), then every object.
  routines_->Clear();
  tweens_->Clear();
  delayedCalls_.clear();
  std::vector<GameObject*> roots;
  for (GameObject* o : objects_)
    if (o && !o->transform()->parent()) roots.push_back(o);
  for (GameObject* r : roots) {
    r->destroyed_ = true;
    DestroyNow(r);
  }
  resources_.reset();  // templates
  for (GameObject* o : std::vector<GameObject*>(objects_)) delete o;
  objects_.clear();
  holes_ = 0;
  // Modules outlive every object: components may still call them while being destroyed.
  while (!modules_.empty()) {
    std::unique_ptr<EngineModule> last = std::move(modules_.back().second);
    modules_.pop_back();
    last.reset();
  }
  backend_.reset();
  g_engine = previousEngine_;
  detail::SetCurrentTable(previousEngine_ ? &previousEngine_->table_ : nullptr);
}

}  // namespace ringfall::platform
