#!/usr/bin/env bash
# Starts and stops the PostgreSQL server the database tests run against:
#   pg_server.sh start PORT    a fresh cluster on 127.0.0.1:PORT
#   pg_server.sh restart PORT  the same cluster, stopped and started again
#   pg_server.sh stop PORT
# The superuser "postgres" connects without a password from 127.0.0.1; every
# other role must give its password (scram-sha-256), as on a ward's server.
# The server speaks TLS with a certificate of a certificate authority made at
# start, as a ward's own would be: /tmp/velmora-pgtest-PORT/ca.crt verifies it
# (for 127.0.0.1 and localhost); other-ca.crt is an authority that does not.
set -euo pipefail
action=$1
port=${2:-54329}
dir=/tmp/velmora-pgtest-$port
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
    echo "PostgreSQL server binaries are not installed (scripts/install-deps.sh installs them)" >&2
    exit 1
fi

as_server_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop() {
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_server_user "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
}

case "$action" in
start)
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$dir"
    fi
    as_server_user "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # The ward's certificate authority and the server's certificate it signs;
    # elliptic-curve keys are made in milliseconds.
    (
        cd "$dir"
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
            -subj "/CN=Velmora test CA" -keyout ca.key -out ca.crt
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
            -subj "/CN=Another CA" -keyout other-ca.key -out other-ca.crt
        openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -subj "/CN=localhost" -keyout data/server.key -out server.csr
        printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
            -extfile server.ext -out data/server.crt
    ) >"$dir/tls.log" 2>&1 || { cat "$dir/tls.log" >&2; exit 1; }
    chmod 600 "$dir/data/server.key"
    chmod 644 "$dir/ca.crt" "$dir/other-ca.crt"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$dir/data/server.key" "$dir/data/server.crt"
    fi
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
ssl = on
ssl_cert_file = 'server.crt'
ssl_key_file = 'server.key'
CONF
    # The superuser connects from the tests without a password; other roles need theirs.
    { echo "local all all trust"; echo "host all postgres 127.0.0.1/32 trust"; echo "host all all 127.0.0.1/32 scram-sha-256"; } \
        >"$dir/data/pg_hba.conf"
    as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null \
        || { cat "$dir/server.log" >&2; exit 1; }
    echo "PostgreSQL listening on 127.0.0.1:$port"
    ;;
restart)
    as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null \
        || { cat "$dir/server.log" >&2; exit 1; }
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|restart|stop PORT" >&2
    exit 2
    ;;
esac
