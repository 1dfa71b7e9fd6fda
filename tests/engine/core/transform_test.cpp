// Transform versions: what physics and audio use to tell whether a node has moved.
#include "engine/core/engine.h"

#include <gtest/gtest.h>

namespace {

struct TransformVersion : ::testing::Test {
    eng::Engine engine;
    eng::Scene* scene = &engine.new_scene("Transforms");
    eng::Node* root = scene->create_node("Root");
    eng::Node* mid = scene->create_node("Mid", root);
    eng::Node* leaf = scene->create_node("Leaf", mid);
};

TEST_F(TransformVersion, AGrandparentsMoveReachesALeafReadJustBefore) {
    const uint64_t v0 = leaf->transform_version(); // cleans the whole chain
    root->set_position({1, 0, 0});
    const uint64_t v1 = leaf->transform_version();
    EXPECT_NE(v1, v0);
    EXPECT_EQ(leaf->position(), eng::Vec3(1, 0, 0));
    mid->transform_version(); // the middle read first must not hide the move from the leaf
    root->set_rotation(eng::quat_from_euler({0, 90, 0}));
    mid->position();
    EXPECT_NE(leaf->transform_version(), v1);
    EXPECT_EQ(leaf->transform_version(), root->transform_version())
        << "a child's version is its parent's when only the parent moved";
}

TEST_F(TransformVersion, WritingTheSameValueIsNoMoveButANewParentIs) {
    leaf->set_local_position({0, 2, 0});
    const uint64_t v = leaf->transform_version();
    const uint64_t epoch = eng::transform_epoch();
    leaf->set_local_position({0, 2, 0});
    leaf->set_local_rotation(leaf->local_rotation());
    leaf->set_local_scale(leaf->local_scale());
    EXPECT_EQ(leaf->transform_version(), v);
    EXPECT_EQ(eng::transform_epoch(), epoch);

    const uint64_t h = eng::hierarchy_epoch();
    leaf->set_parent(root, true); // same world place under a parent with no offset
    EXPECT_NE(leaf->transform_version(), v);
    EXPECT_NE(eng::hierarchy_epoch(), h);
    EXPECT_EQ(leaf->position(), eng::Vec3(0, 2, 0));
}

} // namespace
