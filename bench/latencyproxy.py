#!/usr/bin/env python3
"""A TCP proxy that makes loopback behave like a network with a fixed round trip.

Each connection costs one round trip before its first byte arrives (TCP's handshake), and every
chunk in either direction arrives half a round trip after it was read, in order. Bytes are not
looked at, so plain HTTP and TLS pass alike. The proxy counts the connections it carried and
writes the count to --stats after each one opens; it stops by itself after --max-seconds.

    latencyproxy.py --listen PORT --upstream PORT --rtt-ms 20 --stats FILE --max-seconds 3600

Each direction of each connection has a reader thread that stamps every chunk with its due
time and a writer thread that sleeps until that time and sends it on: a thread sleeps to the
microsecond, where an event loop's timers wake up to a millisecond late, which over thousands
of exchanges would be counted against the client. Python 3 standard library only.
"""

import argparse
import json
import os
import queue
import signal
import socket
import threading
import time


class Proxy:
    def __init__(self, upstream_port, rtt, stats_path):
        self.upstream_port = upstream_port
        self.rtt = rtt
        self.stats_path = stats_path
        self.connections = 0
        self.lock = threading.Lock()

    def write_stats(self):
        temporary = self.stats_path + ".tmp"
        with open(temporary, "w") as out:
            json.dump({"connections": self.connections}, out)
        os.replace(temporary, self.stats_path)

    def opened(self):
        with self.lock:
            self.connections += 1
            self.write_stats()

    def carry(self, client):
        """One connection: both directions until both end, nothing delivered before the
        handshake's round trip is over. The upstream connection opens at once and the client's
        first bytes are read as they come: starting threads and connecting must not add to the
        round trip."""
        handshake_over = time.monotonic() + self.rtt
        try:
            upstream = socket.create_connection(("127.0.0.1", self.upstream_port))
        except OSError:
            client.close()
            return
        for s in (client, upstream):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.opened()
        directions = [threading.Thread(target=self.pipe, args=(*pair, handshake_over),
                                       daemon=True)
                      for pair in ((client, upstream), (upstream, client))]
        for d in directions:
            d.start()
        for d in directions:
            d.join()
        client.close()
        upstream.close()

    def pipe(self, source, target, not_before):
        """Forwards what source gives to target half a round trip after it came, but not before
        half a round trip after not_before; end of stream too."""
        chunks = queue.SimpleQueue()
        writer = threading.Thread(target=deliver, args=(chunks, target), daemon=True)
        writer.start()
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            chunks.put((max(time.monotonic(), not_before) + self.rtt / 2, data))
            if not data:
                break
        writer.join()


def sleep_until(due):
    wait = due - time.monotonic()
    if wait > 0:
        time.sleep(wait)


def deliver(chunks, target):
    while True:
        due, data = chunks.get()
        sleep_until(due)
        try:
            if not data:
                target.shutdown(socket.SHUT_WR)
                return
            target.sendall(data)
        except OSError:
            # The far side is gone: drop what is still queued, the reader ends on its own.
            return


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--listen", type=int, required=True)
    parser.add_argument("--upstream", type=int, required=True)
    parser.add_argument("--rtt-ms", type=float, default=20.0)
    parser.add_argument("--stats", required=True)
    parser.add_argument("--max-seconds", type=float, default=3600.0)
    args = parser.parse_args()

    proxy = Proxy(args.upstream, args.rtt_ms / 1000.0, args.stats)
    proxy.write_stats()
    stop = threading.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda signum, frame: stop.set())
    server = socket.create_server(("127.0.0.1", args.listen), backlog=128)
    server.settimeout(0.2)
    print("listening on 127.0.0.1:%d" % args.listen, flush=True)
    deadline = time.monotonic() + args.max_seconds
    while not stop.is_set() and time.monotonic() < deadline:
        try:
            client, _ = server.accept()
        except socket.timeout:
            continue
        except InterruptedError:
            continue
        client.settimeout(None)
        threading.Thread(target=proxy.carry, args=(client,), daemon=True).start()
    server.close()


if __name__ == "__main__":
    main()
