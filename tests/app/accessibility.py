"""The accessibility bus for the end-to-end tests, and what a user of assistive technology
does through it (pyatspi): find a control by role and name, read names, descriptions and
texts, press buttons, set texts and values.

Run the test under `dbus-run-session`: AccessibilityBus starts the bus launcher of that
private session, and a program started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 registers
on it."""
import os
import subprocess
import time
import warnings

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

pyatspi = None  # imported once the bus is up


class AccessibilityBus:
    def __init__(self):
        global pyatspi
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise RuntimeError("no D-Bus session: run the test under dbus-run-session")
        self.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                              "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                             capture_output=True, timeout=10).returncode != 0:
            if self.launcher.poll() is not None or time.time() > deadline:
                raise RuntimeError("the accessibility bus did not start")
            time.sleep(0.1)
        # pyatspi calls Atspi functions that newer libatspi marks deprecated.
        warnings.filterwarnings("ignore", category=DeprecationWarning)
        warnings.filterwarnings("ignore", category=ImportWarning)
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi as module
        pyatspi = module

    def close(self):
        self.launcher.terminate()
        self.launcher.wait(10)

    @staticmethod
    def environment(env):
        """The program's environment: accessibility on, whatever the desktop says."""
        return dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")


def wait_for(find, what, timeout=20):
    """Calls find until it returns something other than None."""
    deadline = time.time() + timeout
    while True:
        found = find()
        if found is not None:
            return found
        if time.time() > deadline:
            raise AssertionError("not found over the accessibility bus: " + what)
        time.sleep(0.1)


def application(pid, timeout=20):
    """The accessible application of the process, uncached: every read asks the program."""
    def find():
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    app.set_cache_mask(pyatspi.Atspi.Cache.NONE)
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        return None
    return wait_for(find, "the application of process %d" % pid, timeout)


def role(node):
    return node.getRoleName()


def descendants(node):
    """Every node below, depth first. A node that goes away meanwhile (a box closing) is
    passed over with what was below it."""
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_all(root, role_name, name=None):
    found = []
    for n in descendants(root):
        try:
            if role(n) == role_name and (name is None or n.name == name):
                found.append(n)
        except Exception:  # gone meanwhile
            continue
    return found


def find(root, role_name, name=None, timeout=20):
    """The one descendant of this role (and name), waiting until it exists and shows."""
    def once():
        found = [n for n in find_all(root, role_name, name) if showing(n)]
        assert len(found) <= 1, "more than one %s %r" % (role_name, name)
        return found[0] if found else None
    return wait_for(once, "%s %r" % (role_name, name), timeout)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def relation_targets(node, relation):
    targets = []
    for r in node.getRelationSet():
        if r.getRelationType() == relation:
            targets += [r.getTarget(i) for i in range(r.getNTargets())]
    return targets


def labelled_by(node):
    return relation_targets(node, pyatspi.RELATION_LABELLED_BY)


def press(node):
    """Runs the node's press action, as a switch or voice user does."""
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "click"):
        if wanted in names:
            assert action.doAction(names.index(wanted))
            return
    raise AssertionError("%s %r has no press action: %s" % (role(node), node.name, names))


def text(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def set_text(node, value):
    """Replaces the whole text, as voice control or an on-screen keyboard may."""
    assert node.queryEditableText().setTextContents(value)


def set_value(node, value):
    node.queryValue().currentValue = value


def value(node):
    return node.queryValue().currentValue


def extents(node):
    """(x, y, width, height) on the screen."""
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def grab_focus(node):
    assert node.queryComponent().grabFocus()
