"""Font sets: the fonts a Debian machine with a given set of font packages
has, as a fontconfig configuration of their own (FONTCONFIG_FILE), so that a
program sees only that set's fonts while the machine's stay as they are.

The packages other than fonts-dejavu-core (a machine package) are unpacked
by script/bootstrap into build/fonts/PACKAGE, never installed. A set's
configuration lists only its packages' font folders, a cache folder of its
own, and the configuration files a machine with those packages has:
fontconfig's own and DejaVu's, as the machine enables them (the entries of
its /etc/fonts/conf.d that lead into fontconfig's or DejaVu's files, only
read: nothing of the machine's is written, and a file an administrator or
another font package added there is left out), and the set's packages' own
(their etc/fonts/conf.d, pointing into the unpacked copies). So `sans-serif` resolves as on such a
machine: DejaVu Sans with DejaVu alone, Noto Sans once Noto is there
(fontconfig's 60-latin.conf puts it first), Nimbus Sans with URW alone.

A FontSets is made once for a test run (its folder is removed on leaving);
env(name) is a program's environment for a set: FONTCONFIG_FILE, a private
HOME and XDG folders, with nothing of the user's settings.
"""
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
UNPACKED = os.path.join(ROOT, "build", "fonts")
DEJAVU = "/usr/share/fonts/truetype/dejavu"
MACHINE_CONF_D = "/etc/fonts/conf.d"
FONTCONFIG_CONFS = "/usr/share/fontconfig/conf.avail/"  # fontconfig-config's
DEJAVU_CONFS = "/etc/fonts/conf.avail/"  # where fonts-dejavu-core puts its own

# What a set needs, as xdisplay.X_PIECES.
FONT_PIECES = {
    DEJAVU: ("the DejaVu fonts", "fonts-dejavu-core"),
    "fc-match": ("fontconfig's resolution, asked of a set", "fontconfig"),
    "fc-query": ("a font file's family", "fontconfig"),
    **{os.path.join(UNPACKED, p, ".unpacked"): (f"{p}, unpacked into build/fonts (not installed)",
                                                "script/bootstrap test, which unpacks it")
       for p in ("fonts-noto-core", "fonts-urw-base35", "fonts-cantarell", "fonts-liberation2")}}


class FontSet:
    """One set: its name, its packages' font folders, the family a desktop
    names as its UI font with it (GNOME's font-name, KDE's kdeglobals) and
    fontconfig's sans-serif there, as a Debian machine with those packages
    resolves it; default: whether it is a desktop's default set (Debian's
    DejaVu, Plasma's Noto, GNOME's Cantarell), where the window keeps the
    design's geometry to the pixel."""

    def __init__(self, name, packages, desktop_family, sans_serif, default=True):
        self.name, self.packages = name, packages
        self.desktop_family, self.sans_serif, self.default = desktop_family, sans_serif, default

    def folders(self):
        return [DEJAVU if p == "fonts-dejavu-core" else os.path.join(UNPACKED, p, "usr", "share", "fonts")
                for p in self.packages]


SETS = [
    FontSet("DejaVu", ["fonts-dejavu-core"], "DejaVu Sans", "DejaVu Sans"),
    FontSet("DejaVu and Noto", ["fonts-dejavu-core", "fonts-noto-core"], "Noto Sans", "Noto Sans"),
    FontSet("Noto", ["fonts-noto-core"], "Noto Sans", "Noto Sans"),
    # The sets of a machine with one font package that no desktop installs
    # alone: the window whole, at the geometry its family's proportions give.
    FontSet("URW", ["fonts-urw-base35"], "Nimbus Sans", "Nimbus Sans", default=False),
    # GNOME's defaults: Cantarell as its UI font, DejaVu for the rest.
    FontSet("Cantarell", ["fonts-dejavu-core", "fonts-cantarell"], "Cantarell", "DejaVu Sans"),
    # Liberation alone: fontconfig resolves sans-serif to its first family
    # that fits, Liberation Mono (no configuration file maps it further).
    FontSet("Liberation", ["fonts-liberation2"], "Liberation Sans", "Liberation Mono", default=False),
]
BY_NAME = {s.name: s for s in SETS}


def _package_confs(package):
    """{file name: path} of the configuration files a package enables (its
    etc/fonts/conf.d), pointing into its unpacked copy."""
    folder = os.path.join(UNPACKED, package, "etc", "fonts", "conf.d")
    confs = {}
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        target = os.readlink(os.path.join(folder, name))
        if target.startswith("/"):
            target = os.path.join(UNPACKED, package, target.lstrip("/"))
        else:
            target = os.path.normpath(os.path.join(folder, target))
        confs[name] = target
    return confs


def _machine_confs():
    """{file name: path} of the configuration files the machine enables that
    are fontconfig's own or DejaVu's (every set has DejaVu, a machine
    package); read, never written."""
    confs = {}
    for name in sorted(os.listdir(MACHINE_CONF_D)):
        path = os.path.realpath(os.path.join(MACHINE_CONF_D, name))
        if name.endswith(".conf") and (path.startswith(FONTCONFIG_CONFS) or
                                       (path.startswith(DEJAVU_CONFS) and "dejavu" in name)):
            confs[name] = path
    return confs


class FontSets:
    """The configurations of SETS in a folder of the run's, with one cache
    folder for all (fontconfig keys its caches by font folder)."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="veltrano-fontsets-")
        self.cache = os.path.join(self.root, "cache")
        os.mkdir(self.cache)
        self.files = {}
        brought = set()
        for package in os.listdir(UNPACKED) if os.path.isdir(UNPACKED) else []:
            brought.update(_package_confs(package))
        machine = {name: path for name, path in _machine_confs().items() if name not in brought}
        for font_set in SETS:
            folder = os.path.join(self.root, font_set.name.replace(" ", "-"))
            conf_d = os.path.join(folder, "conf.d")
            os.makedirs(conf_d)
            confs = dict(machine)
            for package in font_set.packages:
                confs.update(_package_confs(package))
            for name, path in confs.items():
                os.symlink(path, os.path.join(conf_d, name))
            path = os.path.join(folder, "fonts.conf")
            with open(path, "w") as f:
                f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                        "<fontconfig>\n")
                for dir_ in font_set.folders():
                    f.write(f"  <dir>{dir_}</dir>\n")
                f.write(f"  <cachedir>{self.cache}</cachedir>\n"
                        f'  <include ignore_missing="yes">{conf_d}</include>\n</fontconfig>\n')
            self.files[font_set.name] = path

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self, name, home):
        """The environment a program gets for the set: its FONTCONFIG_FILE
        and a HOME with XDG folders under the folder home (made here)."""
        env = {"FONTCONFIG_FILE": self.files[name], "FONTCONFIG_PATH": None, "HOME": home}
        for var, sub in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                         ("XDG_CACHE_HOME", ".cache")):
            env[var] = os.path.join(home, sub)
            os.makedirs(env[var], exist_ok=True)
        return env

    def match(self, name, pattern="sans-serif"):
        """The family fontconfig gives the pattern in the set."""
        return self._fc(name, ["fc-match", "--format=%{family[0]}", pattern])

    def family_of(self, name, path):
        """The family of a font file, as the set's fontconfig reads it."""
        return self._fc(name, ["fc-query", "--format=%{family[0]}\\n", path]).splitlines()[0]

    def _fc(self, name, command):
        env = dict(os.environ, FONTCONFIG_FILE=self.files[name], HOME=self.root)
        env.pop("FONTCONFIG_PATH", None)
        return subprocess.run(command, env=env, capture_output=True, text=True, check=True, timeout=120).stdout


def mapped_fonts(pid):
    """The font files the process has mapped (FreeType maps a face's file
    while the face is open): the fonts it draws with."""
    paths = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.rstrip("\n").split(None, 5)[-1] if len(line.split(None, 5)) == 6 else ""
            if path.lower().endswith((".ttf", ".otf", ".ttc", ".t1", ".pfb")):
                paths.add(path)
    return sorted(paths)
