"""Checks the shape of src/ that the compiler does not: every folder includes
headers of its own layer or of the layers below it, never above; portable code
reaches the platform through platform.h and target.h alone; and no file asks
the preprocessor to choose (#if, #ifdef), as portable code asks the target
constant in an ordinary if.

    python3 tests/check_layers.py [SRC]    (default: src/ of this tree)
"""
import pathlib
import re
import sys

# From the top down: a folder may include from its own layer and those after it.
LAYERS = ('run', 'packet', 'time', 'text', 'console', 'platform', 'base')
# What portable code may include of the platform layer.
PLATFORM_INTERFACE = ('platform/platform.h', 'platform/target.h')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CHOICE = re.compile(r'^\s*#\s*(if|ifdef|ifndef|elif)\b', re.M)


def faults(src):
    found = []
    for path in sorted(src.rglob('*')):
        if path.suffix not in ('.cpp', '.h'):
            continue
        name = path.relative_to(src).as_posix()
        layer = name.split('/')[0]
        text = path.read_text(encoding='utf-8', errors='replace')
        for match in CHOICE.finditer(text):
            found.append('%s: #%s' % (name, match.group(1)))
        if layer not in LAYERS:
            continue
        for header in INCLUDE.findall(text):
            other = header.split('/')[0]
            if other not in LAYERS:
                continue
            if LAYERS.index(other) < LAYERS.index(layer):
                found.append('%s includes %s, a layer above it' % (name, header))
            elif other == 'platform' and layer != 'platform' and header not in PLATFORM_INTERFACE:
                found.append('%s includes %s, behind the platform interface' % (name, header))
    return found


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1] / 'src'
    found = faults(src)
    for line in found:
        print(line)
    print('layers: %s' % ('%d faults' % len(found) if found else 'every include goes down, no #if'))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
