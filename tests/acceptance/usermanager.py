"""A private systemd user manager for a case: `systemd --user` in a mount namespace of its own (a
scratch /run/systemd/system there lets it believe systemd runs the machine, without the machine
changing), with the case's HOME and runtime folder, so the program's `systemctl --user` reaches it.
It needs root and unshare; start() returns None and the reason where it cannot run."""

import os
import shutil
import subprocess
import time

START = """#!/bin/sh
set -e
mkdir -p /run/systemd
mount -t tmpfs tmpfs /run/systemd
mkdir -p /run/systemd/system
exec /lib/systemd/systemd --user
"""


def start(workdir, home, runtime, timeout=15):
    """Returns (process, None) once the manager answers, or (None, reason)."""
    if os.geteuid() != 0:
        return None, "a private systemd user manager needs root (for its mount namespace)"
    for tool in ("unshare", "systemctl"):
        if not shutil.which(tool):
            return None, tool + " is not installed"
    if not os.path.exists("/lib/systemd/systemd"):
        return None, "/lib/systemd/systemd is not installed"
    # No session bus: a D-Bus daemon the manager would start for the program stays behind in the
    # control group a private manager shares with the machine, and the program then waits on it.
    units = os.path.join(home, ".config", "systemd", "user")
    os.makedirs(units, exist_ok=True)
    for unit in ("dbus.socket", "dbus.service"):
        os.symlink("/dev/null", os.path.join(units, unit))
    script = os.path.join(workdir, "usermanager.sh")
    with open(script, "w") as f:
        f.write(START)
    os.chmod(script, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    log = open(os.path.join(workdir, "usermanager.log"), "w")
    proc = subprocess.Popen(["unshare", "-m", "--propagation", "private", script], env=env,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)
    socket = os.path.join(runtime, "systemd", "private")
    end = time.time() + timeout
    while time.time() < end:
        if proc.poll() is not None:
            log.close()
            with open(log.name, errors="replace") as f:
                return None, "the user manager ended with status %d: %s" % (proc.returncode, f.read()[-500:])
        if os.path.exists(socket):
            return proc, None
        time.sleep(0.1)
    stop(proc)
    return None, "the user manager did not answer"


def stop(proc):
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
