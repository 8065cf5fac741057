#!/usr/bin/python3
# The fleet tests' mail server and webhook receiver, both on 127.0.0.1:
# Debian's aiosmtpd takes mails, a small HTTP server takes POSTs. Each mail
# is written to OUT/mail/NNNN.eml, each POST to OUT/hooks/NNNN.json with its
# content type in NNNN.type. While OUT/webhook-fail exists, POSTs are
# answered 500 (and counted in OUT/hooks/failed). Prints "smtp PORT" and
# "http PORT", then serves until SIGTERM or the end of its input.
import http.server
import os
import signal
import socket
import sys
import threading

from aiosmtpd.controller import Controller

out = sys.argv[1]
os.makedirs(os.path.join(out, "mail"), exist_ok=True)
os.makedirs(os.path.join(out, "hooks"), exist_ok=True)
lock = threading.Lock()


def next_name(folder, ext):
    with lock:
        n = len([f for f in os.listdir(folder) if f.endswith(ext)])
        return os.path.join(folder, "%04d%s" % (n, ext))


class MailHandler:
    async def handle_DATA(self, server, session, envelope):
        path = next_name(os.path.join(out, "mail"), ".eml")
        with open(path + ".tmp", "wb") as f:
            f.write(b"X-Rcpt: " + ",".join(envelope.rcpt_tos).encode() + b"\r\n")
            f.write(envelope.content)
        os.rename(path + ".tmp", path)
        return "250 OK"


class HookHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        folder = os.path.join(out, "hooks")
        if os.path.exists(os.path.join(out, "webhook-fail")):
            with lock, open(os.path.join(folder, "failed"), "a") as f:
                f.write("x")
            self.send_response(500)
            self.end_headers()
            return
        path = next_name(folder, ".json")
        with open(path[:-5] + ".type", "w") as f:
            f.write(self.headers.get("Content-Type", ""))
        with open(path + ".tmp", "wb") as f:
            f.write(body)
        os.rename(path + ".tmp", path)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


smtp = Controller(MailHandler(), hostname="127.0.0.1", port=free_port())
smtp.start()
web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), HookHandler)
threading.Thread(target=web.serve_forever, daemon=True).start()
print("smtp %d" % smtp.port)
print("http %d" % web.server_address[1], flush=True)
signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
try:
    sys.stdin.read()
finally:
    web.shutdown()
    smtp.stop()
