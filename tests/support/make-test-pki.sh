#!/bin/sh
# Makes the certificates of the tests' own HTTPS server in the folder $1: a
# test authority the tests trust (ca.pem), server certificates it signs for
# localhost/127.0.0.1 and for another host name, and a second authority
# nobody trusts with a localhost certificate of its own.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
days=3650

authority() { # name subject
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$1.key" -out "$1.pem" -days $days -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

server() { # name authority subject-alt-names
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial \
    -out "$1.pem" -days $days -extfile "$1.ext" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}

authority ca "Calyra Test Authority"
authority rogue-ca "Untrusted Test Authority"
server localhost ca "DNS:localhost,IP:127.0.0.1"
server otherhost ca "DNS:other.invalid"
server rogue-localhost rogue-ca "DNS:localhost,IP:127.0.0.1"
chmod 600 ./*.key
touch stamp
