"""The split of a scene's callgrind dump into the engine's and the scene's own
instructions, on a small dump written as callgrind writes them."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1))
import scene_costs  # noqa: E402

# A frame of scene Menu: the scheduler calls the scene's update through a
# std::function; the update calls the engine's addChild, which calls the
# scene's onEnter back; the engine also loads a file (a template whose name
# starts with its return type) and calls malloc in libc.
DUMP = """version: 1
creator: callgrind-3.19.0
desc: Trigger: Client Request: Menu
events: Ir
ob=(1) /build/bench/scenes
fn=(1) engine::Director::mainLoop(double, bool)
0 100
cfn=(2) engine::Scheduler::update(float)
calls=1 0
0 830
fn=(2)
0 200
cfn=(3) std::_Function_handler<void (float), Menu::init()::{lambda(float)#1}>::_M_invoke(std::_Any_data const&, float&&)
calls=2 0
0 300
cfn=(7) bool engine::detail::loadFormatFile<engine::Timeline>(std::string const&)
calls=1 0
0 20
cob=(2) /lib/x86_64-linux-gnu/libc.so.6
cfn=(8) malloc
calls=1 0
0 310
fn=(3)
0 50
cfn=(4) Menu::tick(float)
calls=2 0
0 250
fn=(4)
0 150
cfn=(5) engine::Node::addChild(std::shared_ptr<engine::Node>)
calls=1 0
0 100
fn=(5)
0 60
cfn=(6) Menu::onEnter()
calls=1 0
0 40
fn=(6)
0 40
fn=(7)
0 20
ob=(2)
fn=(8)
0 310
totals: 930
"""


class SceneCosts(unittest.TestCase):
    def test_the_scene_own_code_is_counted_once_from_where_the_engine_calls_it(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "cg.out.1")
            with open(path, "w") as f:
                f.write(DUMP)
            scene, total, own = scene_costs.parse_dump(path, "scenes")
        self.assertEqual(scene, "Menu")
        self.assertEqual(total, 930)
        # The update with all it calls (300), not its onEnter again, nor the
        # engine's loader or libc's malloc.
        self.assertEqual(own, 300)

    def test_names_and_kinds(self):
        cases = [
            ("void std::__invoke_impl<void, A::b()::{lambda()#1}&>(std::__invoke_other, A&)", "/b/scenes", "lib"),
            ("bool engine::detail::loadFormatFile<T>(int)", "/b/scenes", "engine"),
            ("decltype(auto) std::__do_visit<void, V>(V&&)", "/b/scenes", "lib"),
            ("std::shared_ptr<engine::Scene> makeSceneWith<MainMenu>()", "/b/scenes", "app"),
            ("std::_Function_handler<void (), engine::Sprite::f()::{lambda()#1}>::_M_invoke(std::_Any_data const&)",
             "/b/scenes", "engine"),
            ("std::_Function_handler<void (), Play1::init()::{lambda()#2}>::_M_invoke(std::_Any_data const&)",
             "/b/scenes", "app"),
            ("Belajar1::NextObject()", "/lib/libSDL2.so", "lib"),
            ("operator new(unsigned long)", "/b/scenes", "lib"),
            ("main", "/b/scenes", "lib"),
        ]
        for name, obj, kind in cases:
            with self.subTest(name=name):
                self.assertEqual(scene_costs.kind(name, obj, "scenes"), kind)

    def test_the_table_gets_three_columns_a_frame(self):
        with tempfile.TemporaryDirectory() as d:
            for name, text in (("cg.out.1", DUMP),
                               ("scenes.csv", "scene,frames,logic_median_us\nMenu,10,1.0\nGame,5,2.0\n"),
                               ("cg.csv", "scene,frames\nMenu,10\n")):
                with open(os.path.join(d, name), "w") as f:
                    f.write(text)
            sys.argv = ["scene_costs.py", d]
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                scene_costs.main()
        lines = out.getvalue().splitlines()
        self.assertEqual(lines[0], "scene,frames,logic_median_us,logic_instructions_per_frame,"
                                   "engine_instructions_per_frame,scene_instructions_per_frame")
        self.assertEqual(lines[1], "Menu,10,1.0,93,63,30")
        self.assertEqual(lines[2], "Game,5,2.0,,,")


if __name__ == "__main__":
    unittest.main()
