"""A mail server on loopback for the mail tests.

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts connections. Every
message it takes is stored in the output directory as <n>.eml (the bytes as received) and
<n>.json (envelope and the parsed parts: the greeting name, MAIL FROM, RCPT TO, headers, the
body's charset and text, and each attachment's name, type and base64 contents).

Modes:
  normal  an ordinary server; recipients whose local part is "unknown" are refused (550)
  silent  accepts connections and never says a word
  brief   like normal, but after one idle second says "421" and closes the connection

Encryption and login (normal mode):
  --cert FILE --key FILE   offer STARTTLS with this certificate, or with --implicit-tls speak TLS
                           from the first byte
  --login NAME:PASSWORD    offer AUTH PLAIN and LOGIN (only inside TLS unless --login-in-clear)
  --auth-required          refuse mail before a login (530)
  --no-auth                list no AUTH at all, as a relay that takes mail without a login
Every login attempt is appended to auth.jsonl in the output directory (mechanism, name, whether
the line was encrypted, whether it succeeded); messages record the same in "tls" and "login".
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def encrypted(server):
    return server.transport is not None and server.transport.get_extra_info("ssl_object") is not None


class Login:
    def __init__(self, out_dir, name, password):
        self.path = os.path.join(out_dir, "auth.jsonl")
        self.name = name
        self.password = password

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == self.name
              and auth_data.password.decode() == self.password)
        login = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else None
        with open(self.path, "a") as f:
            f.write(json.dumps({"mechanism": mechanism, "login": login, "tls": encrypted(server), "ok": ok}) + "\n")
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


class Sink:
    def __init__(self, out_dir, offer_auth=True):
        self.out_dir = out_dir
        self.count = 0
        self.offer_auth = offer_auth

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.offer_auth:
            return responses
        return [r for r in responses if not r.startswith("250-AUTH")]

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
            "tls": encrypted(server),
            "login": session.auth_data.login.decode() if session.authenticated and isinstance(session.auth_data, LoginPassword) else None,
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
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--login")
    parser.add_argument("--login-in-clear", action="store_true")
    parser.add_argument("--auth-required", action="store_true")
    parser.add_argument("--no-auth", action="store_true")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    options = {}
    if context and not args.implicit_tls:
        options["tls_context"] = context
    if args.login:
        name, password = args.login.split(":", 1)
        options["authenticator"] = Login(args.dir, name, password)
        # Implicit TLS is encryption the library does not see as STARTTLS.
        options["auth_require_tls"] = not (args.login_in_clear or args.implicit_tls)
        options["auth_required"] = args.auth_required

    loop = asyncio.get_running_loop()
    if args.mode == "silent":
        server = await asyncio.start_server(silent, "127.0.0.1", 0)
    else:
        sink = Sink(args.dir, offer_auth=not args.no_auth)
        idle = 1 if args.mode == "brief" else 300
        server = await loop.create_server(lambda: SMTP(sink, hostname="sink.test", timeout=idle, **options),
                                          "127.0.0.1", 0, ssl=context if args.implicit_tls else None)
    port = server.sockets[0].getsockname()[1]
    print("PORT", port, flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
