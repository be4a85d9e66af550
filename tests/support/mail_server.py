#!/usr/bin/python3
"""A mail server for the tests on 127.0.0.1.

Usage: mail_server.py PORT FOLDER MODE
  accept  stores every message as received (raw bytes) in the Maildir FOLDER
  refuse  answers every message with 550
  secure  stores as accept, but only after STARTTLS and a login as "hr" with "hunter2"; the
          certificate, made here with openssl for 127.0.0.1, is FOLDER/server.pem
Prints "ready" once it listens; a port in use ends it with status 3.
"""
import mailbox
import os
import signal
import ssl
import subprocess
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

USER, PASSWORD = b"hr", b"hunter2"


class Store:
    def __init__(self, folder):
        for sub in ("tmp", "new", "cur"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
        self.box = mailbox.Maildir(folder)

    async def handle_DATA(self, server, session, envelope):
        self.box.add(envelope.original_content)
        return "250 OK"


class Refuse:
    async def handle_DATA(self, server, session, envelope):
        return "550 Mailbox unavailable"


def authenticate(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == USER and data.password == PASSWORD
    return AuthResult(success=ok, handled=False)  # a refusal answers 535


def secure_options(folder):
    """A self-signed certificate for 127.0.0.1, which the client trusts as its own authority."""
    certificate = os.path.join(folder, "server.pem")
    key = os.path.join(folder, "server.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", certificate],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(certificate, key)
    return {"tls_context": context, "require_starttls": True, "auth_required": True,
            "auth_require_tls": True, "authenticator": authenticate}


def main():
    port, folder, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    handler = Refuse() if mode == "refuse" else Store(folder)
    options = secure_options(folder) if mode == "secure" else {}
    controller = Controller(handler, hostname="127.0.0.1", port=port, **options)
    try:
        controller.start()
    except Exception as error:  # the port is taken, or the server did not come up
        print(error, file=sys.stderr)
        sys.exit(3)
    print("ready", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.pause()


if __name__ == "__main__":
    main()
