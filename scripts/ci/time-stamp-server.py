#!/usr/bin/env python3
# A time-stamping server for the release check, on this machine only: it answers each RFC 3161
# request posted to it with `openssl ts -reply`, signed with the TSA certificate and key of
# FOLDER (tsa.crt, tsa.key, made by the check), and says its address on standard output once it
# listens.
# Usage: time-stamp-server.py FOLDER
import http.server
import os
import subprocess
import sys
import tempfile

FOLDER = os.path.abspath(sys.argv[1])
CONFIG = f"""[ tsa ]
default_tsa = answer
[ answer ]
serial = {FOLDER}/serial
signer_cert = {FOLDER}/tsa.crt
signer_key = {FOLDER}/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


class Answer(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        request = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "request"), "wb") as file:
                file.write(request)
            subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(FOLDER, "ts.cnf"),
                            "-queryfile", os.path.join(work, "request"),
                            "-out", os.path.join(work, "reply")],
                           check=True, capture_output=True)
            with open(os.path.join(work, "reply"), "rb") as file:
                reply = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *_):
        pass


def main():
    with open(os.path.join(FOLDER, "ts.cnf"), "w") as file:
        file.write(CONFIG)
    with open(os.path.join(FOLDER, "serial"), "w") as file:
        file.write("01\n")
    server = http.server.HTTPServer(("127.0.0.1", 0), Answer)
    print(f"http://127.0.0.1:{server.server_port}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
