#!/usr/bin/env python3
"""Cases of scripts/check-layers, each on a small tree written to a temporary folder.

    check_layers_test.py PATH/TO/check-layers
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = None
HERE = os.path.dirname(os.path.abspath(__file__))

RULE = """\
```layers
level 0: base crypto platform
level 1: log ui/kit
level 2: gate mini
level 3: ui/hosts ui/skin ui/forms
sibling: crypto -> base
sibling: ui/forms -> ui/skin
os-headers-in: platform ui/hosts
os-headers: unistd.h sys/* SDL.h
```
"""


def run(src):
    r = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
    return r.returncode, r.stdout.splitlines(), r.stderr


def tree(files, rule=RULE):
    """A temporary source tree: README.md with `rule`, and files {path: text}."""
    d = tempfile.TemporaryDirectory()
    with open(os.path.join(d.name, "README.md"), "w") as f:
        f.write("Levels.\n\n" + rule)
    for path, text in files.items():
        full = os.path.join(d.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(textwrap.dedent(text))
    return d


class Includes(unittest.TestCase):
    def check(self, files, want):
        """`want`: the offences, each as the start of its line (file:line: the include)."""
        with tree(files) as src:
            rc, out, err = run(src)
        offences = [line for line in out if not line.startswith("check-layers:")]
        self.assertEqual(len(offences), len(want), out)
        for line, start in zip(offences, want):
            self.assertTrue(line.startswith(start), f"{line!r} does not start with {start!r}")
        self.assertEqual(rc, 1 if want else 0, (out, err))

    def test_allowed(self):
        self.check({
            "base/a.h": '#include <vector>\n#include "base/b.h"\n',           # own folder
            "base/b.h": "",
            "crypto/c.h": '#include "base/a.h"\n',                           # sibling line
            "platform/linux/p.cc": '#include <unistd.h>\n#include <sys/stat.h>\n#include "platform/q.h"\n',
            "platform/q.h": "",
            "log/l.h": '#include "platform/q.h"\n#include "crypto/c.h"\n',   # lower levels
            "log/l.cc": '#include "l.h"\n',                                   # next to it
            "gate/g.cc": '#include "stored/gate_texts.h"\n#include <asio/io_context.hpp>\n',  # generated, library
            "ui/hosts/sdl.cc": '#include <SDL.h>\n#include "ui/kit/host.h"\n',
            "ui/kit/host.h": "",
            "ui/forms/f.h": '#include "ui/skin/s.h"\n',
            "ui/skin/s.h": "",
        }, [])

    def test_upward(self):
        self.check({
            "base/a.h": '#pragma once\n\n#include "log/l.h"\n',
            "log/l.h": "",
            "gate/g.cc": '// gate\n#include "ui/skin/s.h"\n',
            "ui/skin/s.h": "",
        }, ['base/a.h:3: #include "log/l.h": base (level 0) may not include log (level 1',
            'gate/g.cc:2: #include "ui/skin/s.h": gate (level 2) may not include ui/skin (level 3'])

    def test_across(self):
        # Same level without a sibling line, a sibling line read backwards, and ui/kit
        # against ui/hosts (the longer folder name wins over ui/).
        self.check({
            "gate/g.cc": '#include "mini/m.h"\n',
            "mini/m.h": "",
            "base/a.h": '#include "crypto/c.h"\n',
            "crypto/c.h": "",
            "ui/skin/s.h": '#include "ui/forms/f.h"\n',
            "ui/forms/f.h": "",
            "ui/kit/k.h": '#include "ui/hosts/h.h"\n',
            "ui/hosts/h.h": "",
        }, ['base/a.h:1: #include "crypto/c.h": base (level 0) may not include crypto (level 0, its own level',
            'gate/g.cc:1: #include "mini/m.h": gate (level 2) may not include mini (level 2, its own level',
            'ui/kit/k.h:1: #include "ui/hosts/h.h": ui/kit (level 1) may not include ui/hosts (level 3',
            'ui/skin/s.h:1: #include "ui/forms/f.h": ui/skin (level 3) may not include ui/forms (level 3'])

    def test_relative_include_is_resolved(self):
        self.check({
            "base/a.h": '#include "../log/l.h"\n',
            "log/l.h": "",
        }, ['base/a.h:1: #include "../log/l.h": base (level 0) may not include log (level 1'])

    def test_os_headers(self):
        self.check({
            "log/l.cc": '#include <cstdio>\n#include <unistd.h>\n',
            "ui/kit/k.cc": '#include <SDL.h>\n',
            "gate/g.cc": '  #  include <sys/socket.h>\n',
        }, ["gate/g.cc:1: #include <sys/socket.h>: only platform, ui/hosts may include",
            "log/l.cc:2: #include <unistd.h>: only platform, ui/hosts may include",
            "ui/kit/k.cc:1: #include <SDL.h>: only platform, ui/hosts may include"])

    def test_folders_the_rule_does_not_name(self):
        self.check({
            "extra/e.cc": "",
            "log/l.cc": '#include "extra/e.h"\n',
            "extra/e.h": "",
        }, ["extra/e.cc: its folder is on no level",
            "extra/e.h: its folder is on no level",
            'log/l.cc:1: #include "extra/e.h": its folder is on no level'])

    def test_fixture_tree_of_the_ctest_case(self):
        rc, out, _ = run(os.path.join(HERE, "fixtures", "upward"))
        self.assertEqual(rc, 1)
        self.assertEqual(out[0], 'base/bytes.h:3: #include "model/server_info.h": base (level 0) may not include '
                                 "model (level 1, a higher level)")
        self.assertEqual(len(out), 2, out)  # the offence and the summary: model -> base is fine


class Rule(unittest.TestCase):
    def rejected(self, rule, message):
        with tree({"base/a.h": ""}, rule) as src:
            rc, out, err = run(src)
        self.assertEqual(rc, 2, (out, err))
        self.assertIn(message, err)

    def test_unusable_rules(self):
        cases = [
            ("no block at all\n", "no ```layers block"),
            ("```layers\nlevel 0: base\nlevel 1: base\n```\n", "base is on two levels"),
            ("```layers\nlevel 0: base\nlevel 1: log\nsibling: log -> base\n```\n", "not on one level"),
            ("```layers\nlevel 0: base\nsibling: base -> crypto\n```\n", "crypto is on no level"),
            ("```layers\nlevel 0: base a b\nsibling: base -> a\nsibling: a -> b\nsibling: b -> base\n```\n",
             "siblings form a cycle"),
            ("```layers\nlevel 0: base\nlayer 1: log\n```\n", "unknown key"),
        ]
        for rule, message in cases:
            with self.subTest(message=message):
                self.rejected(rule, message)


if __name__ == "__main__":
    CHECK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
