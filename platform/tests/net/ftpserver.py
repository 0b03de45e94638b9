"""An FTP server for the tests, on 127.0.0.1 at a free port.

Usage: ftpserver.py ROOT LOG [refuse]
Prints the port on standard output once it listens, then serves until it is ended.
Every command it receives goes to LOG, one per line, and "DISCONNECT" when a client's
connection closes. With "refuse" no log-in is accepted.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, log = sys.argv[1], sys.argv[2]
refuse = len(sys.argv) > 3 and sys.argv[3] == "refuse"


def note(line):
    with open(log, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        note(line)
        return super().pre_process_command(line, cmd, arg)

    def on_disconnect(self):
        note("DISCONNECT")


authorizer = DummyAuthorizer()
if not refuse:
    authorizer.add_anonymous(root, perm="elradfmwMT")
Handler.authorizer = authorizer
Handler.banner = "test server ready"
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
