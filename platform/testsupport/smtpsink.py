#!/usr/bin/python3
"""A loopback SMTP sink for tests and the demo mailbox (Debian python3-aiosmtpd and python3-cryptography,
which /usr/bin/python3 has; another interpreter without them is told so and the sink ends with status 3).

Listens on 127.0.0.1 (a free port unless --port is given) and prints "PORT <n>" when ready. Offers
STARTTLS or implicit TLS with a certificate it makes at start (its CA in <out>/ca.pem), and AUTH LOGIN
inside TLS when --user is given. Each message is written raw (<out>/NNNN.eml) with a JSON record
(<out>/NNNN.json) read by Python's email parser (policy.default): envelope, headers, defects and each
part's type, charset, filename, SHA-256 and text.
"""
import argparse
import asyncio
import datetime
import email
import hashlib
import ipaddress
import json
import os
import signal
import ssl
import sys
from email import policy


def _missing(module, package):
    """Names the module this interpreter lacks and the Debian package that has it, and ends (status 3)."""
    sys.stderr.write("smtpsink: %s cannot import the module %s (Debian package %s): run the sink with "
                     "/usr/bin/python3, that package installed.\n" % (sys.executable, module, package))
    sys.exit(3)


try:
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
except ImportError:
    _missing("aiosmtpd", "python3-aiosmtpd")
try:
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID
except ImportError:
    _missing("cryptography", "python3-cryptography")


def _name(cn):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])


def _cert(subject, issuer, key, signer, ca):
    now = datetime.datetime.now(datetime.timezone.utc)
    b = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer).public_key(key.public_key())
         .serial_number(x509.random_serial_number())
         .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=30)))
    if ca:
        b = b.add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
        b = b.add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                          content_commitment=False, key_encipherment=False,
                                          data_encipherment=False, key_agreement=False,
                                          encipher_only=False, decipher_only=False), critical=True)
    else:
        b = b.add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
        b = b.add_extension(x509.SubjectAlternativeName([
            x509.DNSName("localhost"), x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
        b = b.add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
    return b.sign(signer, hashes.SHA256())


def make_certs(out, untrusted):
    """ca.pem (the CA a client may trust), server.pem and server.key. With untrusted the server
    certificate is signed by another CA that is written nowhere."""
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_name = _name("Quorvel Test CA %s" % os.urandom(4).hex())  # unique: several sinks' CAs may share a file
    ca = _cert(ca_name, ca_name, ca_key, ca_key, True)
    signer_key, signer_name = ca_key, ca.subject
    if untrusted:
        signer_key = ec.generate_private_key(ec.SECP256R1())
        signer_name = _name("Unknown CA")
    key = ec.generate_private_key(ec.SECP256R1())
    cert = _cert(_name("localhost"), signer_name, key, signer_key, False)
    with open(os.path.join(out, "ca.pem"), "wb") as f:
        f.write(ca.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(out, "server.pem"), "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(out, "server.key"), "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    os.chmod(os.path.join(out, "server.key"), 0o600)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(out, "server.pem"), os.path.join(out, "server.key"))
    return ctx


def record(raw, envelope, session, tls):
    msg = email.message_from_bytes(raw, policy=policy.default)
    defects = [type(d).__name__ for d in msg.defects]
    headers = []
    for k, v in msg.items():
        headers.append([k, str(v)])
        defects += [type(d).__name__ for d in getattr(v, "defects", [])]
    parts = []
    for part in msg.walk():
        defects += [type(d).__name__ for d in part.defects] if part is not msg else []
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {"content_type": part.get_content_type(), "charset": part.get_content_charset(),
                 "filename": part.get_filename(), "cte": part.get("Content-Transfer-Encoding"),
                 "sha256": hashlib.sha256(payload).hexdigest(), "size": len(payload)}
        if part.get_content_maintype() == "text":
            try:
                entry["text"] = part.get_content()
            except Exception as e:  # a charset Python does not know
                entry["text"] = None
                defects.append(type(e).__name__)
        parts.append(entry)
    return {"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
            "mail_options": envelope.mail_options, "helo": session.host_name,
            "auth_user": session.auth_data.login.decode("utf-8", "replace")
            if isinstance(session.auth_data, LoginPassword) else None,
            "tls": tls or session.ssl is not None, "headers": headers, "defects": defects, "parts": parts}


class Sink:
    def __init__(self, args):
        self.args = args
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.args.refuse_rcpt:
            return "550 5.1.1 Mailbox unavailable: " + address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        n = self.count
        if self.args.stall_at and n == self.args.stall_at:
            await asyncio.sleep(3600)
        raw = envelope.original_content or envelope.content
        base = os.path.join(self.args.out, "%04d" % n)
        with open(base + ".eml.part", "wb") as f:
            f.write(raw)
        rec = record(raw, envelope, session, self.args.tls == "implicit")
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(rec, f, ensure_ascii=False, indent=1)
        os.replace(base + ".eml.part", base + ".eml")
        os.replace(base + ".json.part", base + ".json")
        return "250 OK message %d queued" % n


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--out", required=True)
    p.add_argument("--tls", choices=["none", "starttls", "implicit"], default="starttls")
    p.add_argument("--untrusted", action="store_true", help="a certificate no ca.pem vouches for")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--refuse-login", action="store_true", help="every login gets 535")
    p.add_argument("--refuse-rcpt", action="append", default=[], help="this recipient gets 550")
    p.add_argument("--stall-at", type=int, default=0, help="never answer the end of data of message n")
    args = p.parse_args()
    args.refuse_rcpt = [a.lower() for a in args.refuse_rcpt]
    os.makedirs(args.out, exist_ok=True)
    ctx = make_certs(args.out, args.untrusted) if args.tls != "none" else None
    sink = Sink(args)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (not args.refuse_login and isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8", "replace") == args.user
              and auth_data.password.decode("utf-8", "replace") == args.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        kw = dict(hostname="sink.localhost", decode_data=False, enable_SMTPUTF8=False, loop=loop,
                  data_size_limit=64 * 1024 * 1024)
        if args.tls == "starttls":
            kw["tls_context"] = ctx
        if args.user:
            kw.update(authenticator=authenticator, auth_required=True,
                      auth_require_tls=args.tls == "starttls", auth_exclude_mechanism=["PLAIN"])
        return SMTP(sink, **kw)

    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=args.port, ssl=ctx if args.tls == "implicit" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    for s in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(s, loop.stop)
    loop.run_forever()
    server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
