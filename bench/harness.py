"""Shared pieces of scripts/bench and scripts/reliability: the build, refcentre instances,
demo databases and runs. Python 3 standard library only."""

import json
import os
import signal
import socket
import ssl
import subprocess
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGETS = ["benchrun", "benchfloor", "refcentre", "demodb", "cardsync"]


def build(build_dir, targets):
    """Configures (Release, warnings as errors) and builds the given targets."""
    subprocess.run([os.path.join(ROOT, "scripts", "bootstrap")], check=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DCARDSYS_WERROR=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", *targets], check=True)


def binary(build_dir, name):
    folder = {"benchrun": "bench", "benchfloor": "bench", "bench_marc": "bench",
              "bench_protocol": "bench", "refcentre": "refcentre",
              "demodb": "apps/demodb", "cardsync": "apps/cardsync",
              "cardsetup": "apps/cardsetup"}[name]
    return os.path.join(build_dir, folder, name)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(method, url, body=None, timeout=30, cafile=None):
    """(status, body text) of one request; status 0 when nothing answered. An https server's
    certificate is checked against cafile."""
    request = urllib.request.Request(url, data=body, method=method)
    context = ssl.create_default_context(cafile=cafile) if cafile else None
    try:
        with urllib.request.urlopen(request, timeout=timeout, context=context) as reply:
            return reply.status, reply.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8", "replace")
    except (urllib.error.URLError, OSError):
        return 0, ""


class RefCentre:
    """One refcentre process on a fixed port (so that a restart keeps the address)."""

    def __init__(self, build_dir, port=None, db=None, faults=None, log=None, tls=None):
        """tls: (certificate chain, key, authority file) to serve https."""
        self.build_dir = build_dir
        self.port = port or free_port()
        self.db = db
        self.faults = faults
        self.log = log
        self.tls = tls
        self.process = None
        self.start()

    @property
    def url(self):
        return "%s://127.0.0.1:%d" % ("https" if self.tls else "http", self.port)

    def start(self):
        args = [binary(self.build_dir, "refcentre"), "--listen", "127.0.0.1:%d" % self.port]
        if self.db:
            args += ["--db", self.db]
        if self.faults:
            args += ["--faults", self.faults]
        if self.tls:
            args += ["--tls-cert", self.tls[0], "--tls-key", self.tls[1]]
        if os.environ.get("CARDSYS_CENTRE_PROFILE"):
            args += ["--profile", os.environ["CARDSYS_CENTRE_PROFILE"]]
        err = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=err)
        first = self.process.stdout.readline().decode().strip()
        if not first.startswith(("http://", "https://")):
            raise RuntimeError("refcentre did not start: %r" % first)

    def control(self, method, path, body=None):
        status, text = http(method, self.url + "/control/" + path, body,
                            cafile=self.tls[2] if self.tls else None)
        if status != 200:
            raise RuntimeError("refcentre %s /control/%s: HTTP %d %s" % (method, path, status, text))
        return json.loads(text) if text else {}

    def requests(self):
        return self.control("GET", "requests")

    def forget_requests(self):
        self.control("DELETE", "requests")

    def state(self):
        return self.control("GET", "state")

    def set_faults(self, plan):
        self.control("POST", "faults",
                     json.dumps(plan, separators=(",", ":"), ensure_ascii=False).encode())

    def clear_faults(self):
        self.control("DELETE", "faults")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=30)
        self.process = None

    def kill(self):
        """SIGKILL: no clean shutdown."""
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process = None


def make_database(build_dir, folder, readers, centre_url, driver="QSQLITE", dsn=None,
                  server=None, user=None, seed=1):
    """A demo library in folder with its corvex.ini; returns the ini path."""
    os.makedirs(folder, exist_ok=True)
    ini = os.path.join(folder, "corvex.ini")
    args = [binary(build_dir, "demodb"), "--driver", driver,
            "--dsn", dsn or os.path.join(folder, "library.db"),
            "--readers", str(readers), "--seed", str(seed), "--centre", centre_url,
            "--config-out", ini]
    if server:
        args += ["--server", server]
    if user:
        args += ["--user", user]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return ini


def figures(text):
    """The key=value lines a bench program prints."""
    result = {}
    for line in text.splitlines():
        key, sep, value = line.partition("=")
        if sep:
            result[key.strip()] = float(value) if value.replace(".", "", 1).lstrip("-").isdigit() else value
    return result


def bench_run(build_dir, ini, extra=()):
    done = subprocess.run([binary(build_dir, "benchrun"), "--config", ini, *extra],
                          capture_output=True, text=True)
    if done.returncode not in (0, 2):
        raise RuntimeError("benchrun failed (%d): %s" % (done.returncode, done.stderr))
    return figures(done.stdout)


def cardsync_command(build_dir, ini, extra=()):
    return [binary(build_dir, "cardsync"), "--run", "--config", ini, *extra]


def cardsync_env(xdg, env=None):
    """The environment of a cardsync run: saved settings in xdg, plus the given variables."""
    return dict(os.environ, XDG_CONFIG_HOME=xdg, **(env or {}))


def cardsync(build_dir, ini, xdg, timeout=3600, extra=(), env=None):
    """A whole cardsync --run with its saved settings (the last synchronisation date) kept in
    xdg, and the pause of the configuration unless extra has --pause-ms; env adds variables
    (TZ, PGTZ); returns the CompletedProcess."""
    return subprocess.run(cardsync_command(build_dir, ini, extra), capture_output=True,
                          text=True, env=cardsync_env(xdg, env), timeout=timeout)


def wait_until(condition, timeout, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return True
        time.sleep(step)
    return False
