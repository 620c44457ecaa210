/*
 * Tests scene loading and unloading, shared pictures and object templates on a live engine. Scenes
 * and templates are registered as functions that build objects; loading a scene by name returns an
 * operation that finishes in a later frame, so the tests run frames before they look for the
 * result. The scene an object belongs to decides how long it lives, and reparenting can change
 * that scene. Linker, a component with references into and out of its tree, shows what Instantiate
 * rewrites and what it leaves alone.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Texture2D.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;

namespace {
// Holds references into its own tree and to something outside it.
class Linker : public MonoBehaviour {
  RF_COMPONENT(Linker)
 public:
  Ref<Transform> child;
  std::vector<Ref<GameObject>> parts;
  Ref<GameObject> outside;
  int value = 0;
  int awakes = 0;
  void Awake() override { ++awakes; }
  // Instantiate depends on this to point a copy's references at the copied objects. A reference
  // field left out here would keep pointing into the template.
  void RemapReferences(const Remapper& r) override {
    r(child);
    r.All(parts);
    r(outside);
  }
};
}  // namespace

using Scenes = EngineTest;

TEST_F(Scenes, AdditiveLoadCompletesOnALaterFrameAndNotifies) {
  engine->RegisterScene("Home", [] {
    CreateObject("homeRoot");
    GameObject* panel = CreateObject("panel");
    CreateObject("button", panel->transform());
  });
  std::vector<std::string> notified;
  size_t rootCount = 0;
  engine->AddSceneLoadedListener([&](const SceneInfo& s, const std::vector<GameObject*>& roots) {
    notified.push_back(s.name);
    // Two roots are expected from three objects: button is a child of panel, so it does not count.
    rootCount = roots.size();
  });
  auto op = engine->LoadSceneAsync("Home");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine->Find("homeRoot"), nullptr);
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(notified, (std::vector<std::string>{"Home"}));
  EXPECT_EQ(rootCount, 2u);
  ASSERT_NE(engine->GetSceneByName("Home"), nullptr);
  EXPECT_EQ(engine->Find("button")->scene(), engine->GetSceneByName("Home")->handle);

  auto un = engine->UnloadSceneAsync("Home");
  ASSERT_TRUE(un);
  Frames(1);
  EXPECT_TRUE(un->isDone);
  EXPECT_EQ(engine->Find("homeRoot"), nullptr);
  EXPECT_EQ(engine->GetSceneByName("Home"), nullptr);
}

// A picture made for one screen goes when that screen's scene goes and nothing
// holds it; one still shown stays, and one asked for again is made again.
TEST_F(Scenes, PicturesNothingHoldsGoWithTheirScene) {
  int made = 0;
  engine->resources().AddFactory<Sprite>("Sprites/a", [&] {
    ++made;
    return Sprite::Create(Texture2D::Create(4, 4));
  });
  engine->resources().AddFactory<Sprite>("Sprites/b", [&] {
    ++made;
    return Sprite::Create(Texture2D::Create(4, 4));
  });
  engine->RegisterScene("Shop", [] { CreateObject("shopRoot"); });
  engine->LoadSceneAsync("Shop");
  Frames(2);
  // Held weakly, so the test itself does not keep this picture alive through the unload; b is held
  // strongly and has to stay.
  std::weak_ptr<Sprite> a = engine->resources().LoadShared<Sprite>("Sprites/a");
  std::shared_ptr<Sprite> b = engine->resources().LoadShared<Sprite>("Sprites/b");
  EXPECT_EQ(engine->resources().LoadShared<Sprite>("Sprites/a"), a.lock());  // made once
  engine->UnloadSceneAsync("Shop");
  Frames(2);
  EXPECT_TRUE(a.expired());
  EXPECT_EQ(engine->resources().LoadShared<Sprite>("Sprites/b"), b);
  EXPECT_NE(engine->resources().LoadShared<Sprite>("Sprites/a"), nullptr);
  // One making of a, one of b, and a second of a after the unload dropped it. The repeated loads
  // in between were answered with the existing picture.
  EXPECT_EQ(made, 3);
}

TEST_F(Scenes, UnknownSceneIsAnErrorNotACrash) {
  LogCapture logs;
  EXPECT_EQ(engine->LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_EQ(logs.Count(LogLevel::Error), 1);
}

TEST_F(Scenes, SurvivorsOutliveSingleLoadsAndReparentingMovesScenes) {
  engine->RegisterScene("A", [] { CreateObject("inA"); });
  engine->RegisterScene("B", [] { CreateObject("inB"); });
  GameObject* keeper = CreateObject("keeper");
  DontDestroyOnLoad(keeper);
  engine->LoadSceneAsync("A", LoadSceneMode::Single);
  Frames(1);
  GameObject* inA = engine->Find("inA");
  ASSERT_NE(inA, nullptr);
  // Moving an object under one of another scene moves it to that scene.
  GameObject* mover = CreateObject("mover");
  // This is what saves mover from the next single load. It was made as an ordinary object and
  // would otherwise go as inA does.
  mover->transform()->SetParent(keeper->transform());
  EXPECT_EQ(mover->scene(), kDontDestroyOnLoadScene);
  engine->LoadSceneAsync("B", LoadSceneMode::Single);
  Frames(1);
  EXPECT_EQ(engine->Find("inA"), nullptr);
  EXPECT_NE(engine->Find("inB"), nullptr);
  EXPECT_NE(engine->Find("keeper"), nullptr);
  EXPECT_NE(engine->Find("mover"), nullptr);
}

TEST_F(Scenes, InstantiateCopiesTreesAndRemapsInnerReferences) {
  GameObject* world = CreateObject("world");
  engine->resources().RegisterTemplate("Things/Thing", [world] {
    GameObject* root = CreateObject("Thing");
    GameObject* a = CreateObject("a", root->transform());
    GameObject* b = CreateObject("b", root->transform());
    // Inactive on purpose, so the check on parts[1] below can show that a copy keeps the active
    // flag.
    b->SetActive(false);
    a->transform()->SetLocalPosition({1, 2, 3});
    auto* l = root->AddComponent<Linker>();
    l->child = a->transform();
    l->parts = {Ref<GameObject>(a), Ref<GameObject>(b)};
    // Refers to an object outside the template's tree, which has no counterpart in a copy, so the
    // reference has to come through unchanged.
    l->outside = world;
    l->value = 42;
    return root;
  });
  GameObject* tmpl = Resources::Load<GameObject>("Things/Thing");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->IsTemplate());
  // A template's fields are readable without instantiating it, and it never wakes.
  EXPECT_EQ(tmpl->GetComponent<Linker>()->value, 42);
  EXPECT_EQ(tmpl->GetComponent<Linker>()->awakes, 0);
  EXPECT_EQ(engine->Find("Thing"), nullptr) << "templates are outside every scene";

  GameObject* copy = Instantiate(tmpl);
  auto* l = copy->GetComponent<Linker>();
  // The template's counter was 0 and is copied as a field, so 1 means the copy woke exactly once.
  EXPECT_EQ(l->awakes, 1);
  EXPECT_EQ(l->value, 42);
  EXPECT_EQ(l->child.Get(), copy->transform()->Find("a"));
  EXPECT_EQ(l->parts[1].Get(), copy->transform()->Find("b")->gameObject());
  EXPECT_FALSE(l->parts[1]->activeSelf());
  EXPECT_EQ(l->outside.Get(), world) << "references out of the tree stay";
  EXPECT_FLOAT_EQ(l->child->localPosition().y, 2.f);
  // Looks at the template again after the copy: remapping must change the copy's references and
  // not the ones it was copied from.
  EXPECT_EQ(tmpl->GetComponent<Linker>()->child->gameObject()->scene(), kTemplateScene);

  // A second copy is independent of the first.
  GameObject* copy2 = Instantiate(tmpl, copy->transform());
  // The second copy hangs under the first but is made from the template, so its child must be its
  // own "a", not the one the first copy refers to.
  EXPECT_NE(copy2->GetComponent<Linker>()->child.Get(), l->child.Get());
  EXPECT_EQ(copy2->transform()->parent(), copy->transform());
  EXPECT_EQ(Resources::Load<GameObject>("Things/Missing"), nullptr);
}
