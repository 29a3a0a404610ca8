#!/bin/sh
# make_test_certs.sh <folder>: the certificates of the local HTTPS test server, made at
# build time so that no key is ever committed. In the folder:
#   ca.pem                        the test CA the tests trust
#   server.pem, server.key        for IP 127.0.0.1, from the test CA
#   other.pem, other.key          for IP 127.0.0.1, from another CA (not trusted)
#   wrongname.pem, wrongname.key  for "example.invalid", from the test CA
#   expired.pem, expired.key      for IP 127.0.0.1, from the test CA, expired in 2020
set -eu
out=$1
mkdir -p "$out"
cd "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/rz-certs.XXXXXX")
trap 'rm -rf "$work"' EXIT

key() { openssl ecparam -name prime256v1 -genkey -noout -out "$1"; }

ca() { # name
  key "$work/$1.key"
  openssl req -x509 -new -key "$work/$1.key" -sha256 -days 3650 -subj "/CN=Tavrin test $1" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -out "$work/$1.pem" 2>/dev/null
}

leaf() { # name ca san [startdate enddate]
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$1" -out "$work/$1.csr" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" >"$work/$1.ext"
  if [ $# -ge 5 ]; then
    # An expired certificate needs dates in the past: the ca command takes them.
    mkdir -p "$work/db"
    : >"$work/db/index.txt"
    echo 1000 >"$work/db/serial"
    cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/db/index.txt
serial = $work/db/serial
new_certs_dir = $work/db
default_md = sha256
policy = any
copy_extensions = none
[any]
commonName = supplied
CNF
    openssl ca -batch -config "$work/ca.cnf" -cert "$work/$2.pem" -keyfile "$work/$2.key" \
      -startdate "$4" -enddate "$5" -extfile "$work/$1.ext" -in "$work/$1.csr" -out "$1.pem" \
      -notext 2>/dev/null
  else
    openssl x509 -req -in "$work/$1.csr" -CA "$work/$2.pem" -CAkey "$work/$2.key" -CAcreateserial \
      -days 3650 -sha256 -extfile "$work/$1.ext" -out "$1.pem" 2>/dev/null
  fi
}

ca ca
ca otherca
leaf server ca "IP:127.0.0.1"
leaf other otherca "IP:127.0.0.1"
leaf wrongname ca "DNS:example.invalid"
leaf expired ca "IP:127.0.0.1" 20200101000000Z 20200102000000Z
cp "$work/ca.pem" ca.pem
