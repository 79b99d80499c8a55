"""Prints the end-to-end tests as CTest runs them, one unittest name a line, so
that `ctest -j` can run them side by side: every test method on its own,
except in a class or module that sets up a shared fixture once (setUpClass,
setUpModule), which runs as one. A file that cannot be loaded is printed by its module name: CTest then
runs it whole and shows why it fails.

    python3 list_tests.py    (in tests/e2e)
"""
import pathlib
import sys
import unittest


def _cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from _cases(item)
        else:
            yield item


def names(module):
    """The names CTest runs for one test module."""
    try:
        suite = unittest.defaultTestLoader.loadTestsFromName(module)
    except Exception:  # noqa: BLE001 - any import fault is shown by the whole-file run
        return [module]
    if hasattr(sys.modules.get(module), 'setUpModule'):
        return [module]
    found = []
    for case in _cases(suite):
        kind = type(case)
        if kind.__module__ != module:
            # The loader's stand-in for a module or class that failed to load.
            return [module]
        shared = kind.setUpClass.__func__ is not unittest.TestCase.setUpClass.__func__
        name = '%s.%s' % (module, kind.__qualname__) if shared else case.id()
        if name not in found:
            found.append(name)
    return found or [module]


def main():
    here = pathlib.Path(__file__).resolve().parent
    sys.path.insert(0, str(here))
    for path in sorted(here.glob('test_*.py')):
        for name in names(path.stem):
            print(name)


if __name__ == '__main__':
    main()
