"""Runs a command (the end-to-end tests, a benchmark) inside a private
network and mount namespace in which the program's host names lead to
servers on 127.0.0.1, trusted through a test CA made here. Nothing on the
machine is changed and no traffic can leave.

    python3 -m testbed.in_namespace COMMAND [ARG...]

The host names come from QINVARA_MIRROR_HOST, QINVARA_UPDATE_HOST and
QINVARA_SITE_HOST (by default mirror.test, update.test, site.test). The
command finds the certificates through Certificates.from_environment().
A pytest exit status 5 (nothing collected) is turned into a failure, and
so is a command that succeeded but left processes running (they are named
and ended: testbed.leftovers).
"""

import os
import sys
import tempfile

from . import leftovers, namespace
from .certificates import Certificates

DEFAULT_HOST_NAMES = {"QINVARA_MIRROR_HOST": "mirror.test",
                      "QINVARA_UPDATE_HOST": "update.test",
                      "QINVARA_SITE_HOST": "site.test"}
PYTEST_COLLECTED_NOTHING = 5


def host_names():
    """The program's three host names, mirror first."""
    return [os.environ.get(variable) or default for variable, default in DEFAULT_HOST_NAMES.items()]


def main(command):
    if not command:
        sys.exit(f"usage: {sys.executable} -m testbed.in_namespace COMMAND [ARG...]")
    for variable, name in zip(DEFAULT_HOST_NAMES, host_names()):
        os.environ[variable] = name
    namespace.enter([sys.executable, "-m", "testbed.in_namespace", *command])

    with tempfile.TemporaryDirectory(prefix="qinvara-namespace-") as work:
        namespace.PrivateNetwork(host_names(), work)
        certificates = Certificates.make(work, host_names())
        certificates.trust(work)
        status, left = leftovers.run(command, env={**os.environ, **certificates.environment()})
    leftovers.report(left, " ".join(command))
    if status == PYTEST_COLLECTED_NOTHING:
        print("error: no test was collected", file=sys.stderr)
        status = 1
    return 1 if status == 0 and left else status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
