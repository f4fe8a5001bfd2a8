"""A certificate authority of our own, a server certificate for the test
host names signed by it, and the system's trust store with it added (inside
the namespace only)."""

import os
import subprocess
from dataclasses import dataclass
from pathlib import Path

TRUST_STORE = "/etc/ssl/certs/ca-certificates.crt"

# How a process started inside finds them.
_VARIABLES = {"cert": "QINVARA_TESTBED_CERT", "key": "QINVARA_TESTBED_KEY",
              "ca": "QINVARA_TESTBED_CA"}


@dataclass(frozen=True)
class Certificates:
    cert: Path  # the server's certificate
    key: Path  # its private key
    ca: Path  # the authority's certificate

    @classmethod
    def make(cls, work_dir, names):
        """A new authority and a certificate for `names` and 127.0.0.1, in `work_dir`."""
        work = Path(work_dir)
        made = cls(work / "server.crt", work / "server.key", work / "ca.crt")
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"]
        _openssl("req", "-x509", "-new", "-nodes", *ec, "-keyout", work / "ca.key",
                 "-out", made.ca, "-days", "2", "-subj", "/CN=Qinvara end-to-end test CA",
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        _openssl("req", "-new", "-nodes", *ec, "-keyout", made.key, "-out", work / "server.csr",
                 "-subj", f"/CN={names[0]}")
        san = ",".join(["IP:127.0.0.1", *(f"DNS:{name}" for name in names)])
        (work / "server.ext").write_text(
            "basicConstraints=critical,CA:FALSE\n"
            "keyUsage=critical,digitalSignature\n"
            "extendedKeyUsage=serverAuth\n"
            f"subjectAltName={san}\n")
        _openssl("x509", "-req", "-in", work / "server.csr", "-CA", made.ca,
                 "-CAkey", work / "ca.key", "-CAcreateserial", "-days", "2",
                 "-extfile", work / "server.ext", "-out", made.cert)
        return made

    def trust(self, work_dir):
        """Adds the authority to the system's trust store, by a bind mount
        that ends with the namespace."""
        if not os.path.isfile(TRUST_STORE):
            raise RuntimeError(f"{TRUST_STORE} is missing (install ca-certificates)")
        bundle = Path(work_dir) / "ca-certificates.crt"
        bundle.write_bytes(Path(TRUST_STORE).read_bytes() + self.ca.read_bytes())
        subprocess.run(["mount", "--bind", str(bundle), TRUST_STORE], check=True)

    def environment(self):
        return {variable: str(getattr(self, field)) for field, variable in _VARIABLES.items()}

    @classmethod
    def from_environment(cls):
        """The certificates that the namespace's set-up made, or None outside it."""
        if not all(variable in os.environ for variable in _VARIABLES.values()):
            return None
        return cls(**{field: Path(os.environ[variable])
                      for field, variable in _VARIABLES.items()})


def _openssl(*args):
    result = subprocess.run(["openssl", *map(str, args)], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"openssl {args[0]} failed: {result.stderr}")
