"""A mail server on loopback for the mail tests.

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts connections. Every
message it takes is stored in the output directory as <n>.eml (the bytes as received) and
<n>.json (envelope and the parsed parts: the greeting name, MAIL FROM, RCPT TO, headers, the
body's charset and text, and each attachment's name, type and base64 contents).

Modes:
  normal  an ordinary server; recipients whose local part is "unknown" are refused (550)
  silent  accepts connections and never says a word
  brief   like normal, but after one idle second says "421" and closes the connection
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import sys

from aiosmtpd.smtp import SMTP


class Sink:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@")[0].lower() == "unknown":
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out_dir, str(self.count))
        raw = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.compat32)
        record = {
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "headers": {k: str(v) for k, v in msg.items()},
            "body_charset": None,
            "body": None,
            "attachments": [],
        }
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                record["attachments"].append({
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "encoding": part.get("Content-Transfer-Encoding", ""),
                    "data": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
                })
            elif part.get_content_type() == "text/plain" and record["body"] is None:
                record["body_charset"] = part.get_content_charset()
                payload = part.get_payload(decode=True) or b""
                record["body"] = payload.decode(part.get_content_charset() or "ascii", "replace")
        with open(base + ".json.tmp", "w") as f:
            json.dump(record, f)
        os.replace(base + ".json.tmp", base + ".json")  # readers never see half a record
        return "250 Message accepted for delivery"


async def silent(reader, writer):
    await reader.read()  # until the client gives up
    writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--mode", choices=["normal", "silent", "brief"], default="normal")
    args = parser.parse_args()

    loop = asyncio.get_running_loop()
    if args.mode == "silent":
        server = await asyncio.start_server(silent, "127.0.0.1", 0)
    else:
        sink = Sink(args.dir)
        idle = 1 if args.mode == "brief" else 300
        server = await loop.create_server(lambda: SMTP(sink, hostname="sink.test", timeout=idle), "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    print("PORT", port, flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
