#!/usr/bin/python3
"""A mail server for the tests on 127.0.0.1.

Usage: mail_server.py PORT FOLDER MODE
  accept  stores every message as received (raw bytes) in the Maildir FOLDER
  refuse  answers every message with 550
Prints "ready" once it listens; a port in use ends it with status 3.
"""
import mailbox
import os
import signal
import sys

from aiosmtpd.controller import Controller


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


def main():
    port, folder, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    handler = Store(folder) if mode == "accept" else Refuse()
    controller = Controller(handler, hostname="127.0.0.1", port=port)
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
