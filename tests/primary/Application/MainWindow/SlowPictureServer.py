#!/usr/bin/env python3
"""A web server on 127.0.0.1 for the native tests, standing in for a slow network: every
picture it is asked for is answered only after a delay. It prints the port it listens on, then
serves until it is ended; each picture it has sent is noted as a line in the marker file.

Usage: SlowPictureServer.py <delay in seconds> <marker file>
"""
import base64
import http.server
import sys
import time

# A 16 x 16 picture in one colour.
PICTURE = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFklEQVR4nGM4YGBAEmIY1TCqYfhqAACs5yAQdgOnkgAAAABJRU5ErkJggg==")


def main():
    delay = float(sys.argv[1])
    marker = sys.argv[2]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            time.sleep(delay)
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", str(len(PICTURE)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(PICTURE)
            self.wfile.flush()
            with open(marker, "a") as f:
                f.write(self.path + "\n")

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
