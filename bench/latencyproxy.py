#!/usr/bin/env python3
"""A TCP proxy that makes loopback behave like a network with a fixed round trip.

Each connection costs one round trip before its first byte moves (TCP's handshake), and every
chunk in either direction arrives half a round trip after it was sent, in order. Bytes are not
looked at, so plain HTTP and TLS pass alike. The proxy counts the connections it carried and
writes the count to --stats after each one opens; it stops by itself after --max-seconds.

    latencyproxy.py --listen PORT --upstream PORT --rtt-ms 20 --stats FILE --max-seconds 3600

Python 3 standard library only.
"""

import argparse
import asyncio
import json
import os
import signal


class Proxy:
    def __init__(self, upstream_port, rtt, stats_path):
        self.upstream_port = upstream_port
        self.rtt = rtt
        self.stats_path = stats_path
        self.connections = 0

    def write_stats(self):
        temporary = self.stats_path + ".tmp"
        with open(temporary, "w") as out:
            json.dump({"connections": self.connections}, out)
        os.replace(temporary, self.stats_path)

    async def handle(self, client_reader, client_writer):
        # The handshake's round trip: nothing moves before it is over.
        await asyncio.sleep(self.rtt)
        try:
            up_reader, up_writer = await asyncio.open_connection("127.0.0.1", self.upstream_port)
        except OSError:
            client_writer.close()
            return
        self.connections += 1
        self.write_stats()
        try:
            await asyncio.gather(self.pipe(client_reader, up_writer),
                                 self.pipe(up_reader, client_writer),
                                 return_exceptions=True)
        except asyncio.CancelledError:
            pass  # the proxy stops while the connection is still open
        finally:
            for writer in (client_writer, up_writer):
                writer.close()

    async def pipe(self, reader, writer):
        """Forwards what reader gives to writer half a round trip later, end of stream too."""
        loop = asyncio.get_running_loop()
        queue = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await queue.get()
                wait = due - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                if not data:
                    if writer.can_write_eof():
                        writer.write_eof()
                    return
                writer.write(data)
                await writer.drain()

        delivery = asyncio.create_task(deliver())
        try:
            while True:
                data = await reader.read(65536)
                queue.put_nowait((loop.time() + self.rtt / 2, data))
                if not data:
                    break
        except (ConnectionError, OSError):
            queue.put_nowait((loop.time(), b""))
        try:
            await delivery
        except (ConnectionError, OSError):
            pass


async def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--listen", type=int, required=True)
    parser.add_argument("--upstream", type=int, required=True)
    parser.add_argument("--rtt-ms", type=float, default=20.0)
    parser.add_argument("--stats", required=True)
    parser.add_argument("--max-seconds", type=float, default=3600.0)
    args = parser.parse_args()

    proxy = Proxy(args.upstream, args.rtt_ms / 1000.0, args.stats)
    proxy.write_stats()
    server = await asyncio.start_server(proxy.handle, "127.0.0.1", args.listen)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    print("listening on 127.0.0.1:%d" % args.listen, flush=True)
    try:
        await asyncio.wait_for(stop.wait(), timeout=args.max_seconds)
    except asyncio.TimeoutError:
        pass
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
