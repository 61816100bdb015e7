#!/usr/bin/env python3
"""The coroutine check of scripts/check-coroutine-temporaries: planted patterns are found,
the forms the code uses correctly are not, and the script fails on a planted file."""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts",
                      "check-coroutine-temporaries")
loader = importlib.machinery.SourceFileLoader("check_coroutine_temporaries", SCRIPT)
spec = importlib.util.spec_from_loader(loader.name, loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def body(statements):
    return "QCoro::Task<> Page::save()\n{\n" + statements + "\n}\n"


FOUND = {
    "call on a text accessor": "co_await save(m_text->text());",
    "constructed argument": "const bool ok = co_await m_store.put(QString(\"a\"), id);",
    "braced argument": "co_await m_client.get(location, {}, std::move(options));",
    "string literal": "co_await m_client.post(\"/x\", body);",
    "operator": "co_await load(m_page + 1);",
    "lambda argument": "co_await m_db.run([](DbConnection&) {});",
    "call on a call's result": "co_await m_client.get(path).then(done);",
    "ternary": "const int n = ready ? co_await count(a) : 0;",
    "aggregate": "const Pair pair { co_await first(a), b };",
    "braced list argument": "use({ co_await first(a), b });",
    "task built inline": "co_await send(m_client.post(path));",
    "cast to a class type": "co_await m_store.put(QString(name));",
    "arithmetic cast of a built value": "co_await m_store.claim(id, int(row.count()));",
}

FINE = {
    "named task": "QCoro::Task<bool> saving = save(text);\nconst bool saved = co_await std::move(saving);",
    "named lvalue arguments": "auto task = f(a, b);\nco_await task;\nco_await m_repo.list(driveId, m_parent->id, *cursor, &Foo::done, 50, true);",
    "moved argument": "co_await m_store.put(std::move(row), nullptr);",
    "no argument": "const QList<Drive> drives = co_await m_repository.listMyDrives();",
    "subscript of a name": "co_await remove(m_items[index]);",
    "raw pointer of a holder": "co_await run(job.get());\nco_await qCoro(dialog.data(), &QDialog::finished);",
    "yes or no answer": "co_await m_pins.pin(item.id, item.isFolder());",
    "arithmetic cast of a plain value": "co_await m_store.claim(row.id, int(row.attempts), static_cast<qint64>(*size));",
    "service of the locator": "co_await locator->get<LocalFolderService>().ensureExists();",
    "ternary elsewhere in the block": "co_await sync();\nconst int n = ready ? 1 : 0;",
    "co_await inside a lambda body in a list": "handlers { .run = [this]() -> QCoro::Task<> { co_await load(); } };",
    "co_await after a block": "if (a) {\n  x = 1;\n}\nco_await load(a);",
    "in a comment or string": "// co_await save(m_text->text());\nlog(\"co_await f(g())\");",
    "struct then await": "struct Local { int a; };\nco_await load(a);",
}


class CoroutineCheckTest(unittest.TestCase):
    def test_planted_patterns_are_found(self):
        for name, code in FOUND.items():
            with self.subTest(name):
                self.assertTrue(check.check_text(body(code)), code)

    def test_correct_forms_pass(self):
        for name, code in FINE.items():
            with self.subTest(name):
                self.assertEqual(check.check_text(body(code)), [], code)

    def test_the_script_fails_on_a_planted_file_and_names_its_line(self):
        with tempfile.TemporaryDirectory() as folder:
            clean = os.path.join(folder, "clean.cpp")
            with open(clean, "w", encoding="utf-8") as handle:
                handle.write(body(FINE["named task"]))
            run = subprocess.run([sys.executable, SCRIPT, folder], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))
            planted = os.path.join(folder, "planted.cpp")
            with open(planted, "w", encoding="utf-8") as handle:
                handle.write(body("int a = 0;\n" + FOUND["call on a text accessor"]))
            run = subprocess.run([sys.executable, SCRIPT, folder], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("planted.cpp:4: ", run.stdout)


if __name__ == "__main__":
    unittest.main()
