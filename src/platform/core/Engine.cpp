/*
 * Runs a game of objects and components, one frame per Tick. A tick takes time and input from the
 * backend, calls Start and Update, advances tweens, routines and delayed calls, then does
 * LateUpdate and fixed steps, frees what was destroyed and draws. Components carry rising sequence
 * numbers that order the update lists, and a stopped one stays listed until the next walk drops
 * it. Destroy just queues, and lists held across callbacks store handles, looked up in the object
 * table before use. The newest engine is the current one and restores its predecessor when it
 * ends, so nested engines must end in reverse order.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "platform/tween/Tween.h"

namespace ringfall::platform {

namespace detail {
void SetCurrentTable(ObjectTable* t);
}

namespace {
Engine* g_engine = nullptr;
constexpr int kMaxPhysicsStepsPerFrame = 16;  // keeps a long hitch from spiralling
static_assert(kMaxPhysicsStepsPerFrame * Engine::kFixedDeltaTime >= kMaxFrameTime,
              "the longest frame's physics fits in one frame's steps");
}  // namespace

// ---- headless backend ----

void HeadlessBackend::PollInput(InputState& input) {
  // Scans the whole script on each poll and feeds the events whose frame equals the poll count, in
  // the order they were scripted. An event added for a frame that has already been polled is not
  // delivered.
  for (const Event& e : events_) {
    if (e.frame != frame_) continue;
    switch (e.kind) {
      case 0:
        input.FingerDown(e.finger, e.pos);
        break;
      case 1:
        input.FingerMove(e.finger, e.pos);
        break;
      case 2:
        input.FingerUp(e.finger, e.pos);
        break;
      case 3:
        input.KeyDown(e.key);
        break;
      default:
        input.KeyUp(e.key);
        break;
    }
  }
  ++frame_;
}

HeadlessBackend& HeadlessBackend::TouchDown(int frame, int finger, Vector2 pos) {
  // The number after the frame is the kind PollInput switches on: 0 down, 1 move, 2 up, 3 key
  // down, 4 key up. The key is a filler here, since touch kinds do not read it.
  events_.push_back({frame, 0, finger, pos, KeyCode::Space});
  return *this;
}
HeadlessBackend& HeadlessBackend::TouchMove(int frame, int finger, Vector2 pos) {
  events_.push_back({frame, 1, finger, pos, KeyCode::Space});
  return *this;
}
HeadlessBackend& HeadlessBackend::TouchUp(int frame, int finger, Vector2 pos) {
  events_.push_back({frame, 2, finger, pos, KeyCode::Space});
  return *this;
}
HeadlessBackend& HeadlessBackend::Key(int frame, KeyCode key, bool down) {
  // Finger and position are fillers; kinds 3 and 4 read just the key.
  events_.push_back({frame, down ? 3 : 4, 0, {}, key});
  return *this;
}

// ---- engine ----

Engine& Engine::Current() { return *g_engine; }
// Current() dereferences the pointer without a check, so code that may run with no engine alive
// must ask here first.
bool Engine::HasCurrent() { return g_engine != nullptr; }

Engine::Engine(EngineOptions options, std::unique_ptr<Backend> backend)
    : options_(std::move(options)), backend_(std::move(backend)) {
  // Without a backend the engine runs headless, with the fixed frame time from the options.
  if (!backend_) backend_ = std::make_unique<HeadlessBackend>(options_.fixedFrameTime);
  static uint64_t runs = 0;
  runId_ = ++runs;
  // The engine that was current is remembered so the destructor can put it back. The object table
  // is switched along with it, because handles are looked up in the current engine's table.
  previousEngine_ = g_engine;
  g_engine = this;
  detail::SetCurrentTable(&table_);

  // Seed 0 means "pick one": the clock's tick count, cut to 32 bits. Any other value is used as it
  // is, which makes the random sequence repeatable.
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
  // An empty data folder gives the store an empty path rather than a bare "prefs.json" in the
  // working directory.
  store_ = std::make_unique<KeyValueStore>(dataDir_.empty() ? std::filesystem::path{} : dataDir_ / "prefs.json");
  // Attached last, so the backend receives an engine whose resources, tweens, routines and store
  // all exist.
  backend_->Attach(*this);
}

Engine::~Engine() {
  // Tear down in an order where nothing is called on freed memory: routines and
  // tweens first (they hold callbacks into components), then every object.
  routines_->Clear();
  tweens_->Clear();
  delayedCalls_.clear();
  // Roots are gathered before any is destroyed, because DestroyNow empties slots of objects_ and
  // an OnDestroy handler may add new ones. Children go with their root.
  std::vector<GameObject*> roots;
  for (GameObject* o : objects_)
    if (o && !o->transform()->parent()) roots.push_back(o);
  for (GameObject* r : roots) {
    r->destroyed_ = true;
    DestroyNow(r);
  }
  resources_.reset();  // templates
  // Frees what is still registered, for example objects an OnDestroy handler made during the
  // teardown. It walks a copy so that changes to objects_ cannot upset the loop; deleting an empty
  // slot's null does nothing.
  for (GameObject* o : std::vector<GameObject*>(objects_)) delete o;
  objects_.clear();
  holes_ = 0;
  // Modules outlive every object: components may still call them while being destroyed.
  while (!modules_.empty()) {
    // Modules go last to first. Each is taken out of the list before it is freed, so its
    // destructor cannot find itself there.
    std::unique_ptr<EngineModule> last = std::move(modules_.back().second);
    modules_.pop_back();
    last.reset();
  }
  backend_.reset();
  g_engine = previousEngine_;
  detail::SetCurrentTable(previousEngine_ ? &previousEngine_->table_ : nullptr);
}

void Engine::Register(GameObject* obj) {
  obj->objectIndex_ = objects_.size();
  objects_.push_back(obj);
  // The transform is made with its object rather than attached: give it its place
  // in the creation order here (else every new object's transform would be sorted
  // to the front of the frame lists), and no frame callbacks, as it has none.
  Component* t = obj->transform();
  t->sequence_ = nextSequence_++;
  t->wantsUpdate_ = t->wantsLateUpdate_ = false;
}

// Leaves an empty slot instead of erasing, so the indices stored in all other objects stay right
// and loops over objects_ stay valid. The identity check keeps a stale index from clearing another
// object's slot.
void Engine::Unregister(GameObject* obj) {
  if (obj->objectIndex_ < objects_.size() && objects_[obj->objectIndex_] == obj) {
    objects_[obj->objectIndex_] = nullptr;
    ++holes_;
  }
}

// Closes the gaps while keeping creation order: [A, null, B] becomes [A, B], and B's index goes
// from 2 to 1. It moves slots, so it must not run inside a loop over objects_.
void Engine::CompactObjects() {
  size_t w = 0;
  for (GameObject* o : objects_)
    if (o) {
      o->objectIndex_ = w;
      objects_[w++] = o;
    }
  objects_.resize(w);
  holes_ = 0;
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto* obj = new GameObject(std::move(name));
  Register(obj);
  if (parent) obj->transform()->SetParent(parent, false);
  return obj;
}

// Whatever fn creates lands in the template space, with no Awake or OnEnable. The suspension is a
// counter and the scene is saved and restored, so a template may be built while another is being
// built.
GameObject* Engine::BuildTemplate(const std::function<GameObject*()>& fn) {
  int saved = creationScene_;
  creationScene_ = kTemplateScene;
  ++lifecycleSuspended_;
  GameObject* root = fn();
  --lifecycleSuspended_;
  creationScene_ = saved;
  return root;
}

void Engine::MoveToScene(GameObject* obj, int scene) {
  // Objects do not cross the border of the template space in either direction by this call.
  if (obj->IsTemplate() || scene == kTemplateScene) return;
  obj->SetSceneRecursive(scene);
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
  if (!obj || obj->IsTemplate()) return;
  // The whole hierarchy moves, even when a child was passed.
  GameObject* root = obj->transform()->root()->gameObject();
  root->SetSceneRecursive(kDontDestroyOnLoadScene);
}

// -- lifecycle --

void Engine::InsertSorted(std::vector<Entry>& list, Component* c) {
  auto it = std::lower_bound(list.begin(), list.end(), c->sequence_,
                             [](const Entry& e, uint64_t seq) { return e.seq < seq; });
  // The entry holds its own copy of the sequence number and handle, so the list can be searched
  // and checked after the component itself has been freed.
  list.insert(it, Entry{c, c->Handle(), c->sequence_});
}

void Engine::OnComponentAttached(Component* c) {
  c->sequence_ = nextSequence_++;
  GameObject* go = c->gameObject();
  // The sequence number above is given even when the lifecycle is held back, so the component
  // keeps its place in creation order when ActivateTree wakes it later.
  if (lifecycleSuspended_ || go->IsTemplate() || !go->activeInHierarchy()) return;
  if (!c->awoken_) {
    // Set before the call, so an Awake that switches its own object off and on does not get a
    // second Awake.
    c->awoken_ = true;
    c->Awake();
  }
  // All conditions are read again because Awake may have disabled the component, deactivated its
  // object or destroyed it.
  if (c->EnabledFlag() && go->activeInHierarchy() && !go->IsDestroyed()) StartRunning(c);
}

// Puts the component in the frame lists it wants, queues its first Start and then calls OnEnable.
// Calling it on a running component does nothing.
void Engine::StartRunning(Component* c) {
  if (c->running_) return;
  c->running_ = true;
  // Lists are kept in creation order; most new entries go at the back.
  auto push = [&](std::vector<Entry>& l) {
    // With sequences 3 and 7 listed, a new 9 goes to the back, while a re-enabled 5 is inserted
    // between them.
    if (l.empty() || l.back().seq < c->sequence_)
      l.push_back({c, c->Handle(), c->sequence_});
    else
      InsertSorted(l, c);
  };
  // A component stopped and restarted before the list was cleaned still has its entry. The
  // inUpdate_ flag prevents a second one, which would mean two updates a frame.
  if (c->wantsUpdate_ && !c->inUpdate_) {
    c->inUpdate_ = true;
    push(updateList_);
  }
  if (c->wantsLateUpdate_ && !c->inLate_) {
    c->inLate_ = true;
    push(lateList_);
  }
  if (!c->started_ && !c->inPendingStart_) {
    c->inPendingStart_ = true;
    pendingStart_.push_back({c, c->Handle(), c->sequence_});
  }
  // Last, once the flags and lists are in order, because OnEnable may disable the component again
  // and StopRunning relies on running_.
  c->OnEnable();
}

// List entries stay behind: CallUpdates skips them and drops them after its walk, so stopping is
// cheap and allowed in the middle of an update.
void Engine::StopRunning(Component* c) {
  if (!c->running_) return;
  c->running_ = false;
  c->OnDisable();
}

void Engine::ActivateTree(GameObject* obj) {
  if (!obj->activeInHierarchy() || obj->IsDestroyed()) return;
  // Index loops: a callback may add components or children (they are visited too).
  // Slot 0 is the transform, which has no lifecycle.
  for (size_t i = 1; i < obj->components_.size(); ++i) {
    // Asked again for each component, since the previous one's callback may have switched the
    // object off.
    if (!obj->activeInHierarchy()) return;
    Component* c = obj->components_[i].get();
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->EnabledFlag() && obj->activeInHierarchy() && !c->destroying_) StartRunning(c);
  }
  const auto& kids = obj->transform()->Children();
  // Parents are woken before their children, and the children are read live, so one added by a
  // callback is reached too.
  for (size_t i = 0; i < kids.size(); ++i) ActivateTree(kids[i]->gameObject());
}

// Stops components that are running and the object's routines, then does the same below.
// StopRunning ignores those already stopped, so subtrees that were inactive before are unaffected.
void Engine::DeactivateTree(GameObject* obj) {
  for (size_t i = 1; i < obj->components_.size(); ++i) StopRunning(obj->components_[i].get());
  routines_->StopOwnedBy(obj);
  // A copy, because an OnDisable further down may reparent or remove children.
  std::vector<Transform*> kids = obj->transform()->Children();
  for (Transform* ch : kids) DeactivateTree(ch->gameObject());
}

void Engine::OnActiveChanged(GameObject* root) {
  if (lifecycleSuspended_ || root->IsTemplate()) return;
  if (root->activeInHierarchy())
    ActivateTree(root);
  else
    DeactivateTree(root);
}

void Engine::OnEnabledChanged(Behaviour* b) {
  GameObject* go = b->gameObject();
  // A component that has not had its Awake is left alone; activation reads its enabled flag when
  // the time comes.
  if (lifecycleSuspended_ || go->IsTemplate() || !go->activeInHierarchy() || !b->awoken_) return;
  if (b->enabled())
    StartRunning(b);
  else
    StopRunning(b);
}

// -- instantiate --

namespace {
// Copies src and everything below it, and records in the map which copy stands for each original's
// id. References inside the copied components still point at the originals until Instantiate
// remaps them.
GameObject* CloneTree(Engine& engine, const GameObject* src, Transform* parent,
                      std::unordered_map<uint64_t, Object*>& map, std::vector<Component*>& clones) {
  GameObject* dst = engine.CreateObject(src->name());
  dst->SetLayer(src->layer());
  dst->SetTag(src->tag());
  if (!src->activeSelf()) dst->SetActive(false);
  map[src->InstanceId()] = dst;
  const auto& comps = src->Components();
  Transform* st = src->transform();
  Transform* dt = dst->transform();
  dt->SetLocalPosition(st->localPosition());
  dt->SetLocalRotation(st->localRotation());
  dt->SetLocalScale(st->localScale());
  map[st->InstanceId()] = dt;
  if (parent) dt->SetParent(parent, false);
  // Starts at 1 because slot 0 is the transform, which CreateObject has already made and which is
  // copied by value above.
  for (size_t i = 1; i < comps.size(); ++i) {
    std::unique_ptr<Component> copy = comps[i]->CloneComponent();
    Component* raw = copy.get();
    map[comps[i]->InstanceId()] = raw;
    clones.push_back(raw);
    dst->AddComponentRaw(std::move(copy));
  }
  for (Transform* ch : st->Children()) CloneTree(engine, ch->gameObject(), dt, map, clones);
  return dst;
}
}  // namespace

// Clones with the lifecycle suspended, remaps references, and just then activates, so no Awake
// sees a half-copied tree or a reference into the original.
GameObject* Engine::Instantiate(const GameObject* original, Transform* parent) {
  if (!original) {
    Debug::LogError("Instantiate: the object to copy is null");
    return nullptr;
  }
  size_t nodes = 0;
  std::vector<const Transform*> stack{original->transform()};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    // One map entry for the object and one per component. An object with a transform and two more
    // components counts 3 + 1 = 4.
    nodes += t->gameObject()->Components().size() + 1;
    for (const Transform* ch : t->Children()) stack.push_back(ch);
  }
  std::unordered_map<uint64_t, Object*> map;
  map.reserve(nodes);
  std::vector<Component*> clones;
  clones.reserve(nodes);
  int savedScene = creationScene_;
  // Copies go to the parent's scene, else where new objects go now (the template
  // space while a template is being built).
  creationScene_ = parent ? parent->gameObject()->scene() : creationScene_;
  ++lifecycleSuspended_;
  GameObject* root = CloneTree(*this, original, parent, map, clones);
  Remapper remap(&map);
  // Needs the complete map, since a component may refer to an object cloned after it.
  for (Component* c : clones) c->RemapReferences(remap);
  --lifecycleSuspended_;
  creationScene_ = savedScene;
  // Inside an outer suspension, such as a template being built, activation is left out.
  if (!lifecycleSuspended_ && !root->IsTemplate()) ActivateTree(root);
  return root;
}

GameObject* Engine::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
  GameObject* obj = Instantiate(original, parent);
  if (obj) {
    // When the copy was activated, its Awake and OnEnable have already run at the placement it was
    // cloned with; Start comes later and sees this one.
    obj->transform()->SetPosition(position);
    obj->transform()->SetRotation(rotation);
  }
  return obj;
}

// -- destruction --

void Engine::Destroy(GameObject* obj, float delay) {
  if (!obj || obj->IsTemplate()) return;
  if (delay > 0.f) {
    // Keeps a handle, not the pointer, because the object may be freed by other means before the
    // delay ends. The delay runs on scaled game time.
    delayedDestroys_.push_back({time_ + delay, obj->Handle()});
    return;
  }
  // The flag makes a repeated call harmless: the object enters the queue once.
  if (obj->destroyed_) return;
  obj->destroyed_ = true;
  destroyQueue_.push_back(obj);
}

void Engine::Destroy(Component* c, float delay) {
  if (!c) return;
  // An object cannot exist without its transform, so destroying the transform destroys the object.
  if (dynamic_cast<Transform*>(c)) {
    Destroy(c->gameObject(), delay);
    return;
  }
  if (delay > 0.f) {
    delayedDestroys_.push_back({time_ + delay, c->Handle()});
    return;
  }
  if (c->destroying_) return;
  c->destroying_ = true;
  componentDestroyQueue_.push_back(c);
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  StopRunning(c);
  routines_->StopOwnedBy(c);
  // OnDestroy is paired with Awake: a component that was never woken is freed silently.
  if (c->awoken_) c->OnDestroy();
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
}

void Engine::DestroyNow(GameObject* obj) {
  // Disable, then destroy, the whole subtree; then free it children first.
  std::vector<GameObject*> tree;
  // Lists parents before their children, so the reverse walk below frees children first. For A
  // with children B and C the list is A, C, B and the freeing order B, C, A.
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    tree.push_back(o);
    o->destroyed_ = true;
    for (Transform* ch : o->transform()->Children()) stack.push_back(ch->gameObject());
  }
  for (GameObject* o : tree)
    for (auto& c : o->components_) StopRunning(c.get());
  for (GameObject* o : tree) {
    routines_->StopOwnedBy(o);
    for (auto& c : o->components_) {
      c->destroying_ = true;
      if (c->awoken_) {
        // Cleared before the call so OnDestroy cannot run twice for one component.
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  }
  obj->transform()->DetachFromParent();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* o = *it;
    // The links are cut before the delete so that no pointer to a freed relative can be followed.
    o->transform()->children_.clear();
    o->transform()->parent_ = nullptr;
    Unregister(o);
    delete o;
  }
}

void Engine::FlushDestroyed() {
  // Destroying may destroy more (OnDestroy handlers); loop until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> comps;
    // Swapped out so that handlers queue into a fresh vector, which the outer loop picks up on its
    // next round.
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) {
      // The owner may already be gone with its object this frame.
      if (table_.Get(c->Handle()) && !c->gameObject()->destroyed_) DestroyComponentNow(c);
    }
    std::vector<GameObject*> objs;
    objs.swap(destroyQueue_);
    std::vector<ObjectHandle> handles;
    handles.reserve(objs.size());
    // Destroying a parent also frees children queued in the same batch. Their handles then resolve
    // to null, where the raw pointers would dangle.
    for (GameObject* o : objs) handles.push_back(o->Handle());
    for (ObjectHandle h : handles)
      if (auto* o = static_cast<GameObject*>(table_.Get(h))) DestroyNow(o);
  }
  // Compacts when there are more than 64 holes and they fill over half the slots: 65 holes in 129
  // slots qualify, 65 in 130 do not.
  if (holes_ > 64 && holes_ * 2 > objects_.size()) CompactObjects();
}

// -- delayed calls and hooks --

void Engine::Invoke(const Object* owner, float delay, std::function<void()> fn, bool realtime) {
  // The due time is fixed now, on the clock chosen by `realtime`. Whether an owner was given is
  // stored apart, so that "no owner" and "owner since destroyed" can be told apart.
  delayedCalls_.push_back({(realtime ? unscaledTime_ : time_) + delay, realtime, owner != nullptr,
                           owner ? owner->Handle() : ObjectHandle{}, std::move(fn)});
}

void Engine::RunDelayedCalls() {
  if (!delayedCalls_.empty()) {
    // Due calls are moved out before any runs. A callback may therefore call Invoke freely, and
    // even a zero delay waits for the next frame.
    std::vector<DelayedCall> due;
    for (auto it = delayedCalls_.begin(); it != delayedCalls_.end();) {
      double now = it->realtime ? unscaledTime_ : time_;
      if (it->when <= now + 1e-6) {
        due.push_back(std::move(*it));
        it = delayedCalls_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& d : due) {
      // A call whose owner is gone is dropped.
      if (d.hasOwner && !table_.Get(d.owner)) continue;
      Guarded("a delayed call", d.hasOwner ? table_.Get(d.owner) : nullptr, d.fn);
    }
  }
  if (!delayedDestroys_.empty()) {
    std::vector<ObjectHandle> due;
    // Collects handles first and destroys afterwards, so the list is not touched while being
    // filtered. Destroy with no delay queues the objects, and the same frame's FlushDestroyed
    // frees them.
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
      if (d.when > time_ + 1e-6) return false;
      due.push_back(d.h);
      return true;
    });
    for (ObjectHandle h : due) {
      Object* o = table_.Get(h);
      if (auto* go = dynamic_cast<GameObject*>(o))
        Destroy(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        Destroy(c);
    }
  }
}

int Engine::AddFixedStepHook(std::function<void(float)> fn) {
  // Both kinds of hook draw ids from one counter, so RemoveHook can look in both lists without
  // confusing them.
  int id = nextListenerId_++;
  fixedHooks_.emplace_back(id, std::move(fn));
  return id;
}

int Engine::AddEndOfFrameHook(std::function<void()> fn) {
  int id = nextListenerId_++;
  endOfFrameHooks_.emplace_back(id, std::move(fn));
  return id;
}

void Engine::RemoveHook(int id) {
  std::erase_if(fixedHooks_, [&](auto& p) { return p.first == id; });
  std::erase_if(endOfFrameHooks_, [&](auto& p) { return p.first == id; });
}

void Engine::StepPhysics() {
  // Turns frame time into whole fixed steps and carries the rest over: with 0.4 of a step left and
  // a frame of 1.7 steps, two steps run and 0.1 stays. The small tolerance keeps rounding from
  // delaying a step that is due.
  physicsAccumulator_ += deltaTime_;
  int steps = 0;
  while (physicsAccumulator_ >= kFixedDeltaTime - 1e-7 && steps < kMaxPhysicsStepsPerFrame) {
    physicsAccumulator_ -= kFixedDeltaTime;
    ++steps;
    // clang before 16 cannot capture a structured binding: name the hook.
    for (auto& hook : fixedHooks_) Guarded("a fixed step", nullptr, [&] { hook.second(kFixedDeltaTime); });
  }
  // At the limit the remaining time is thrown away, so a slow frame does not leave a debt for the
  // following ones.
  if (steps == kMaxPhysicsStepsPerFrame) physicsAccumulator_ = 0;
}

// -- frame --

void Engine::CallStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Entry> pending;
  // Components that begin running during a Start go into the emptied queue and get their own Start
  // next frame.
  pending.swap(pendingStart_);
  for (const Entry& e : pending) {
    if (!table_.Get(e.h)) continue;
    Component* c = e.c;
    c->inPendingStart_ = false;
    // One stopped before its Start is skipped. Its pending flag is now clear, so StartRunning
    // queues it again when it is next enabled.
    if (c->started_ || !c->running_) continue;
    c->started_ = true;
    Guarded("Start", c, [c] { c->Start(); });
  }
}

void Engine::CallUpdates(bool late) {
  std::vector<Entry>& list = late ? lateList_ : updateList_;
  if (list.empty()) return;
  // Iterate over a copy: updates may enable, disable, create or destroy components.
  std::vector<Entry> snapshot = list;
  bool stale = false;
  for (const Entry& e : snapshot) {
    if (!table_.Get(e.h)) {
      stale = true;
      continue;
    }
    Component* c = e.c;
    if (!c->running_) {
      stale = true;
      continue;
    }
    // A component created during Update has no Start yet, so it gets no LateUpdate this frame;
    // both begin next frame.
    if (!c->started_) continue;
    if (late) {
      if (!c->wantsLateUpdate_) continue;
      Guarded("LateUpdate", c, [c] { c->LateUpdate(); });
      // The call itself may clear the flag, in which case the entry is dropped below.
      if (!c->wantsLateUpdate_) stale = true;
    } else {
      if (!c->wantsUpdate_) continue;
      Guarded("Update", c, [c] { c->Update(); });
      if (!c->wantsUpdate_) stale = true;
    }
  }
  if (stale) {
    // Drop dead, stopped and no-op entries; a stopped component is put back when it runs again.
    std::erase_if(list, [&](const Entry& e) {
      // For a freed component the entry goes without touching its memory. For a living one the
      // in-list flag is cleared too, or StartRunning would not add it again.
      if (!table_.Get(e.h)) return true;
      Component* c = e.c;
      bool wants = late ? c->wantsLateUpdate_ : c->wantsUpdate_;
      if (c->running_ && wants) return false;
      (late ? c->inLate_ : c->inUpdate_) = false;
      return true;
    });
  }
}

void Engine::Tick() {
  inTick_ = true;
  // 1. input and time
  double dt = backend_->FrameDelta(targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 0.0);
  unscaledDeltaTime_ = static_cast<float>(dt);
  deltaTime_ = static_cast<float>(dt * timeScale_);
  // Moves a fifth of the way to the new value each frame: from 0.016 s, a frame of 0.026 s gives
  // 0.018 s. The first frame has no past and takes its own time.
  smoothDeltaTime_ = frameCount_ == 0 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2f;
  // A backend that does not smooth gets the exact frame time instead.
  if (!backend_->SmoothsFrameTime()) smoothDeltaTime_ = deltaTime_;
  time_ += deltaTime_;
  unscaledTime_ += dt;
  realtime_ += dt;
  backend_->PollInput(input_);
  input_.BeginFrame();
  // 2. scene loads requested on an earlier frame
  ProcessSceneLoads();
  // 3.-4. start, update
  CallStarts();
  CallUpdates(false);
  // 5. tweens, routines, delayed calls
  tweens_->Advance(deltaTime_, unscaledDeltaTime_);
  routines_->Advance();
  RunDelayedCalls();
  // 6. late update
  CallUpdates(true);
  // 7. physics
  StepPhysics();
  // 8. end of frame
  {
    // A copy, so a hook may add or remove hooks while they run.
    auto hooks = endOfFrameHooks_;
    for (auto& [id, fn] : hooks) Guarded("the end of the frame", nullptr, fn);
  }
  FlushDestroyed();
  if (!pendingUnloads_.empty()) {
    // Taken out first: an unload requested by a completion callback waits for the next frame.
    auto unloads = std::move(pendingUnloads_);
    pendingUnloads_.clear();
    for (auto& u : unloads) {
      UnloadSceneNow(u.handle);
      u.op->isDone = true;
      // Moved out before the calls, so a callback that touches `completed` does not disturb the
      // loop.
      auto done = std::move(u.op->completed);
      for (auto& fn : done) Guarded("a scene unload's completion", nullptr, fn);
    }
  }
  ++frameCount_;
  inTick_ = false;
  // 9. draw
  backend_->Present(*this);
  if (backend_->QuitRequested()) RequestQuit();
}

void Engine::ReportCallbackError(const char* what, const Object* owner, const char* error) {
  std::string where;
  // The casts accept a null owner, which leaves the place out. With a component the message reads
  // like "Error in Update of Mover on 'Box': ...".
  if (auto* c = dynamic_cast<const Component*>(owner); c && c->gameObject())
    where = std::string(" of ") + c->TypeName() + " on '" + c->gameObject()->name() + "'";
  else if (auto* o = dynamic_cast<const GameObject*>(owner))
    where = " on '" + o->name() + "'";
  Debug::LogError(std::string("Error in ") + what + where + ": " + error);
}

bool Engine::QuitRequested() const { return quitRequested_; }

void Engine::RequestQuit() {
  quitRequested_ = true;
  // OnApplicationQuit goes out once, however often quitting is requested; Tick may ask again each
  // frame while the backend reports a quit.
  if (quitSent_) return;
  quitSent_ = true;
  std::vector<ObjectHandle> comps;
  for (GameObject* o : objects_)
    if (o && !o->IsTemplate())
      for (auto& c : o->components_) comps.push_back(c->Handle());
  for (ObjectHandle h : comps)
    if (auto* c = static_cast<Component*>(table_.Get(h))) c->OnApplicationQuit();
}

void Engine::SetPaused(bool paused) {
  // Handles are collected before any callback runs, because a callback may destroy components or
  // create objects, which would disturb the loops.
  std::vector<ObjectHandle> comps;
  for (GameObject* o : objects_)
    if (o && !o->IsTemplate() && o->activeInHierarchy())
      for (auto& c : o->components_)
        if (c->running_) comps.push_back(c->Handle());
  for (ObjectHandle h : comps)
    if (auto* c = static_cast<Component*>(table_.Get(h))) c->OnApplicationPause(paused);
}

GameObject* Engine::Find(std::string_view name) const {
  // A linear scan in creation order: among objects sharing a name the oldest active one wins.
  // Templates, inactive objects and those waiting to be destroyed are passed over.
  for (GameObject* o : objects_)
    if (o && !o->IsTemplate() && !o->IsDestroyed() && o->activeInHierarchy() && o->name() == name) return o;
  return nullptr;
}

// ---- free functions ----

GameObject* CreateObject(std::string name, Transform* parent) {
  // These shorthands act on the current engine, so one must be alive when they are called.
  return Engine::Current().CreateObject(std::move(name), parent);
}
GameObject* Instantiate(const GameObject* original, Transform* parent) {
  return Engine::Current().Instantiate(original, parent);
}
GameObject* Instantiate(const GameObject* o, Vector3 p, Quaternion r, Transform* parent) {
  return Engine::Current().Instantiate(o, p, r, parent);
}
void Destroy(GameObject* obj, float delay) { Engine::Current().Destroy(obj, delay); }
void Destroy(Component* c, float delay) { Engine::Current().Destroy(c, delay); }
void DontDestroyOnLoad(GameObject* obj) { Engine::Current().DontDestroyOnLoad(obj); }

}  // namespace ringfall::platform
