"""The database servers scripts/services.sh starts on loopback, as a case sees them: their
addresses and passwords from the environment `services.sh env` prints (test.sh exports it before
ctest), and a table put in place with the servers' own command-line clients. A case that needs a
server the environment does not name ends as skipped (CaseSkipped), as the unit tests' server
cases do."""

import os
import shutil
import socket
import subprocess


class CaseSkipped(Exception):
    """The case cannot run here; the runner reports it as skipped with this reason."""


def postgres():
    """host, port, user, password, database of the PostgreSQL server."""
    return _environment("PostgreSQL", ("TESSARY_PG_HOST", "TESSARY_PG_PORT", "TESSARY_PG_USER",
                                       "TESSARY_PG_PASSWORD", "TESSARY_PG_DB"))


def firebird():
    """host, port, user, password, database file of the Firebird server."""
    return _environment("Firebird", ("TESSARY_FB_HOST", "TESSARY_FB_PORT", "TESSARY_FB_USER",
                                     "TESSARY_FB_PASSWORD", "TESSARY_FB_DATABASE"))


def _environment(name, keys):
    values = [os.environ.get(key, "") for key in keys]
    if not all(values):
        raise CaseSkipped("no %s server: run `eval \"$(bash scripts/services.sh env)\"` first "
                          "(%s unset)" % (name, ", ".join(k for k, v in zip(keys, values) if not v)))
    return values


def free_port():
    """A loopback port nothing listens on (a server that is down)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_postgres(server, sql):
    host, port, user, password, database = server
    _run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", port, "-U", user, "-d", database,
          "-c", sql], dict(os.environ, PGPASSWORD=password))


def run_firebird(server, sql):
    host, port, user, password, database = server
    script = "connect '%s/%s:%s' user '%s' password '%s';\n%s\ncommit;\n" % (
        host, port, database, user, password, sql)
    _run(["isql-fb", "-q", "-bail"], dict(os.environ), script)


def _run(argv, env, stdin=None):
    if not shutil.which(argv[0]):
        raise CaseSkipped("%s is not installed" % argv[0])
    proc = subprocess.run(argv, env=env, input=stdin, capture_output=True, text=True, timeout=60)
    if proc.returncode != 0 or "Statement failed" in proc.stderr:
        raise AssertionError("%s failed: %s" % (argv[0], (proc.stderr or proc.stdout).strip()))
