#!/usr/bin/env python3
"""Generate every picture of Slap Duel into resources/Art/.

    python3 tools/art/generate_art.py            # everything
    python3 tools/art/generate_art.py characters # only some groups
    python3 tools/art/generate_art.py characters=Brawler,Robot
    python3 tools/art/generate_art.py --out /tmp/art characters  # somewhere else

Groups: characters, stages, effects, ui. Output is deterministic (all random
numbers come from fixed seeds), so re-running gives identical files.
"""
import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))

try:
    import PIL  # noqa: F401
    import numpy  # noqa: F401
except ImportError:
    # e.g. a pyenv python without the Debian packages: retry with the system one
    if os.path.exists('/usr/bin/python3') and sys.executable != '/usr/bin/python3':
        os.execv('/usr/bin/python3', ['/usr/bin/python3', __file__] + sys.argv[1:])
    raise

OUT = HERE.parent.parent / 'resources' / 'Art'


def main(argv):
    global OUT
    if argv[:1] == ['--out']:
        if len(argv) < 2:
            sys.exit('usage: generate_art.py [--out DIR] [GROUP[=NAMES] ...]')
        OUT = Path(argv[1])
        argv = argv[2:]
    import characters
    import stages
    import effects
    import ui
    groups = {'characters': characters.generate, 'stages': stages.generate,
              'effects': effects.generate, 'ui': ui.generate}
    wanted = argv or list(groups)
    for w in wanted:
        name, _, only = w.partition('=')
        if name not in groups:
            sys.exit('unknown group %r (groups: %s)' % (name, ', '.join(groups)))
        t = time.time()
        print('generating', name)
        if only:
            groups[name](OUT, only.split(','))
        else:
            groups[name](OUT)
        print('  done in %.1fs' % (time.time() - t))


if __name__ == '__main__':
    main(sys.argv[1:])
