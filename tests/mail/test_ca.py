"""Makes the certificates of the mail tests in the given directory (PEM files):

  ca.pem                 the test's own certificate authority (the CAFile of the tests)
  other-ca.pem           an authority nobody trusts
  server.pem/.key        for 127.0.0.1 and localhost, issued by ca.pem
  foreign.pem/.key       for 127.0.0.1 and localhost, issued by other-ca.pem
  elsewhere.pem/.key     for mail.elsewhere.test only, issued by ca.pem

Every run makes new keys, so no test depends on a certificate kept in the tree.
"""
import datetime
import ipaddress
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def name(common):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common)])


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def pem(cert):
    return cert.public_bytes(serialization.Encoding.PEM)


def key_pem(key):
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())


def certificate(subject, key, issuer, issuer_key, ca, names=()):
    now = datetime.datetime.utcnow()
    b = (x509.CertificateBuilder().subject_name(name(subject)).issuer_name(name(issuer))
         .public_key(key.public_key()).serial_number(x509.random_serial_number())
         .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=30))
         .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
    if ca:
        b = b.add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                                          data_encipherment=False, key_agreement=False, key_cert_sign=True,
                                          crl_sign=True, encipher_only=False, decipher_only=False), critical=True)
    if names:
        b = b.add_extension(x509.SubjectAlternativeName(list(names)), critical=False)
    return b.sign(issuer_key, hashes.SHA256())


def main(out):
    local = [x509.IPAddress(ipaddress.ip_address("127.0.0.1")), x509.DNSName("localhost")]
    authorities = {}
    for ca_name, file in (("Varnek Test CA", "ca"), ("Unknown Test CA", "other-ca")):
        key = ec.generate_private_key(ec.SECP256R1())
        cert = certificate(ca_name, key, ca_name, key, True)
        write(os.path.join(out, file + ".pem"), pem(cert))
        authorities[file] = (ca_name, key)
    for file, ca, names in (("server", "ca", local), ("foreign", "other-ca", local),
                            ("elsewhere", "ca", [x509.DNSName("mail.elsewhere.test")])):
        key = ec.generate_private_key(ec.SECP256R1())
        ca_name, ca_key = authorities[ca]
        cert = certificate("mail test server", key, ca_name, ca_key, False, names)
        write(os.path.join(out, file + ".pem"), pem(cert))
        write(os.path.join(out, file + ".key"), key_pem(key))


if __name__ == "__main__":
    main(sys.argv[1])
