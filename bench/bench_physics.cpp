// A frame of play with the pieces of many broken rings in the air: a ring of 12
// pieces breaks every fourth frame and goes a second later, so some 150 pieces
// fly at any time, under a camera placed as the game's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ScratchFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/log/Debug.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

using namespace ringfall::platform;

namespace {
constexpr int kPieces = 12;     // of a ring
constexpr int kEvery = 4;       // frames between two breaks
constexpr float kStep = 0.02f;  // one physics step a frame

// A backend that says it draws (and draws nothing), so the cameras look.
class DrawingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  bool IsHeadless() const override { return false; }
};

// A piece of a ring: a slab of the ring's width out from the ring's axis,
// where the piece's origin is.
std::shared_ptr<Mesh> PieceMesh() {
  auto m = std::make_shared<Mesh>("piece");
  std::vector<Vector3> v;
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 2.f : 0.6f, i & 2 ? 0.15f : -0.15f, i & 4 ? 0.35f : -0.35f});
  m->SetVertices(v);
  m->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6});
  return m;
}

class PiecesInFlight {
 public:
  // What the bodies are: kept stepped is how every piece was moved before
  // pieces flew (a push of nothing at every step keeps a body stepped).
  enum class Run { DrawsNothing, Drawn, KeptStepped };

  explicit PiecesInFlight(Run run) : run_(run) {
    EngineOptions opt;
    opt.seed = 7;
    opt.dataDir = dir_.path;
    opt.fixedFrameTime = kStep;
    std::unique_ptr<Backend> backend;
    if (run == Run::Drawn)
      backend = std::make_unique<DrawingBackend>(kStep);
    else
      backend = std::make_unique<HeadlessBackend>(kStep);
    engine_ = std::make_unique<Engine>(opt, std::move(backend));
    // The game's camera: 10 units out from the tower, 1.8 above the ball, 24
    // degrees down, 52 degrees high on a 9:16 screen.
    GameObject* rig = CreateObject("CameraRig");
    rig->transform()->SetPosition({0, 1.8f, -10});
    GameObject* eye = CreateObject("MainCamera", rig->transform());
    eye->transform()->SetLocalEulerAngles({24, 0, 0});
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 52.f;
    camera->SetAspect(9.f / 16.f);
    garbage_ = CreateObject("Garbage");
    mesh_ = PieceMesh();
  }

  Engine& engine() { return *engine_; }

  // A ring of pieces at the height the ball has come down to, still standing.
  GameObject* Ring() {
    GameObject* ring = CreateObject("Ring");
    ring->transform()->SetPosition({0, -0.3f * static_cast<float>(rings_++ % 20), 0});
    for (int i = 0; i < kPieces; ++i) {
      GameObject* piece = CreateObject("Piece", ring->transform());
      piece->transform()->SetLocalEulerAngles({0, 360.f / kPieces * static_cast<float>(i), 0});
      piece->AddComponent<MeshFilter>(mesh_);
      piece->AddComponent<MeshRenderer>();
      piece->AddComponent<Rigidbody>()->SetIsKinematic(true);
    }
    return ring;
  }

  // As the game breaks a ring: its pieces go, half to either side, spun every way.
  void Break(GameObject* ring) {
    ring->transform()->SetParent(garbage_->transform(), true);
    for (Transform* piece : ring->transform()->Children()) {
      auto* body = piece->gameObject()->GetComponent<Rigidbody>();
      body->SetIsKinematic(false);
      const float side = piece->eulerAngles().y < 180.f ? 600.f : -600.f;
      body->AddForce({side, 200, 400});
      body->AddTorque(
          {static_cast<float>(Random::Range(-200, 200)), 200.f, static_cast<float>(Random::Range(-200, 200))});
      if (run_ == Run::KeptStepped) stepped_.push_back(body);
    }
    Destroy(ring, 1.f);
  }

  // Pushes of nothing, before the frame: the kept stepped bodies of the rings still there.
  void KeepStepping() {
    if (run_ != Run::KeptStepped) return;
    std::erase_if(stepped_, [](const Ref<Rigidbody>& r) { return !r.Get(); });
    for (const Ref<Rigidbody>& r : stepped_) r.Get()->AddForce({0, 0, 0});
  }

  // The pieces in the air (the bodies but those of the ring still standing).
  int Flying() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->BodyCount() - kPieces : 0;
  }

 private:
  ringfall::bench::ScratchFolder dir_{"physics"};  // made before the engine, removed after it
  Run run_;
  std::unique_ptr<Engine> engine_;
  GameObject* garbage_ = nullptr;
  std::shared_ptr<Mesh> mesh_;
  std::vector<Ref<Rigidbody>> stepped_;
  int rings_ = 0;
};
}  // namespace

// range(0): 0 a run that draws nothing (the bot, the tools), 1 a drawn run (the
// camera looks: pieces it may see are placed), 2 every piece kept stepped.
static void BM_FrameWithPiecesInFlight(benchmark::State& state) {
  Debug::SetConsoleLevel(LogLevel::Error);
  PiecesInFlight scene(static_cast<PiecesInFlight::Run>(state.range(0)));
  GameObject* next = scene.Ring();
  int frame = 0;
  auto play = [&] {
    if (frame++ % kEvery == 0) {
      scene.Break(next);
      next = nullptr;
    }
    scene.KeepStepping();
    scene.engine().Tick();
  };
  // Into the steady state: a second of rings in the air.
  for (int i = 0; i < 60; ++i) {
    play();
    if (!next) next = scene.Ring();
  }
  int flying = 0;
  for (auto _ : state) {
    play();
    if (!next) {
      state.PauseTiming();
      flying = scene.Flying();
      next = scene.Ring();
      state.ResumeTiming();
    }
  }
  state.counters["pieces"] = flying;
}
BENCHMARK(BM_FrameWithPiecesInFlight)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
