#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/: the attacks the
front gate has to withstand, as the inputs the targets read (gate_rig.hpp). Run it
after changing a seed here; the files it writes are kept in the repository."""

import pathlib

HERE = pathlib.Path(__file__).resolve().parent
TOKEN = "feedc0defeedc0defeedc0defeedc0de"  # kPairingToken of the rig
LOOP = "Host: 127.0.0.1:47900\r\n"
LAN = "Host: 192.168.77.1:47901\r\n"
PAIRED = f"Cookie: vyn_pair={TOKEN}\r\n"


def conn(n):
    return f"~~{n}\n"


def smuggled_reset():
    body = "{}"
    return ("POST /api/password/reset-local HTTP/1.1\r\n" + LOOP +
            "X-VYN-Key-OK: 1\r\nX-VYN-Local: 1\r\nContent-Length: 2\r\n\r\n" + body)


def with_body(head, body):
    return head + f"Content-Length: {len(body)}\r\n\r\n" + body


CLIENT = {
    "plain_get_pipelined":
        "GET /a HTTP/1.1\r\n" + LOOP + "\r\nGET /b HTTP/1.1\r\n" + LOOP + "\r\n",
    "head_then_get":
        "HEAD /a HTTP/1.1\r\n" + LOOP + "\r\nGET /b HTTP/1.1\r\n" + LOOP + "\r\n",
    "connection_content_length_loopback":
        with_body("POST /x HTTP/1.1\r\n" + LOOP + "Connection: Content-Length\r\n", smuggled_reset()),
    "connection_content_length_device":
        conn(2) + with_body("POST /img/x HTTP/1.1\r\n" + LAN + "Connection: Content-Length\r\n",
                            smuggled_reset()),
    "connection_transfer_encoding":
        "POST /x HTTP/1.1\r\n" + LOOP + "Connection: Transfer-Encoding\r\n"
        "Transfer-Encoding: chunked\r\n\r\n" + "5\r\nhello\r\n0\r\n\r\n",
    "connection_host":
        "GET /x HTTP/1.1\r\nHost: localhost:47900\r\nConnection: Host\r\n\r\n",
    "underscore_stamps_loopback":
        "GET /x HTTP/1.1\r\n" + LOOP + "X_VYN_Local: 0\r\nX-VYN_Key-OK: 1\r\nX_VYN_Launch: forged\r\n"
        "x_vyn_key_ok: 1\r\n\r\n",
    "underscore_stamps_paired_device":
        conn(2) + "GET /api/state HTTP/1.1\r\n" + LAN + PAIRED + "X_VYN_Local: 1\r\n"
        "X-VYN_Key-OK: 1\r\nX_VYN_Launch: forged\r\n\r\n",
    "stamps_named_in_connection":
        "GET /x HTTP/1.1\r\n" + LOOP + "Connection: X-VYN-Launch, X-VYN-Local\r\nX-VYN-Local: 0\r\n\r\n",
    "content_length_list_same":
        "POST /x HTTP/1.1\r\n" + LOOP + "Content-Length: 5, 5\r\n\r\nhello"
        "GET /y HTTP/1.1\r\n" + LOOP + "\r\n",
    "content_length_list_differs":
        "POST /x HTTP/1.1\r\n" + LOOP + "Content-Length: 5, 6\r\n\r\nhello!",
    "content_length_twice":
        "POST /x HTTP/1.1\r\n" + LOOP + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello",
    "cl_and_te":
        "POST /x HTTP/1.1\r\n" + LOOP + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\nhello\r\n0\r\n\r\n",
    "te_not_chunked_last":
        "POST /x HTTP/1.1\r\n" + LOOP + "Transfer-Encoding: chunked, gzip\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
    "fragment_dot_dot_device":
        conn(2) + "GET /img/x#/../../api/state HTTP/1.1\r\n" + LAN + "\r\n",
    "encoded_dot_dot_device":
        conn(2) + "GET /img/%2e%2e/api/state HTTP/1.1\r\n" + LAN + "\r\n",
    "asterisk_get":
        "GET * HTTP/1.1\r\n" + LOOP + "\r\n",
    "absolute_form":
        "GET http://127.0.0.1:47900/api/state?x=1 HTTP/1.1\r\n" + LOOP + "\r\n",
    "control_byte_target":
        "GET /a\x01b HTTP/1.1\r\n" + LOOP + "\r\n",
    "oversized_header_field":
        "GET /x HTTP/1.1\r\n" + LOOP + "X-Big: ~~+\n\r\n\r\n",
    "oversized_header_device":
        conn(2) + "GET /img/x HTTP/1.1\r\n" + LAN + "X-Big: ~~+\n\r\n\r\n",
    "refused_body_device":
        conn(2) + "POST /api/x HTTP/1.1\r\n" + LAN + "Content-Length: 100000\r\n\r\npartial",
    "refused_body_then_next":
        conn(3) + "POST /api/x HTTP/1.1\r\n" + LAN + "Content-Length: 5\r\n\r\nhello"
        "GET /img/y HTTP/1.1\r\n" + LAN + "\r\n",
    "cross_site_post":
        with_body("POST /api/x HTTP/1.1\r\n" + LOOP + "Origin: https://evil.example\r\n", "{}"),
    "cross_site_null_origin":
        with_body("POST /api/x HTTP/1.1\r\n" + LOOP + "Origin: null\r\n", "{}"),
    "cross_site_fetch_site":
        with_body("PUT /api/x HTTP/1.1\r\n" + LOOP + "Sec-Fetch-Site: cross-site\r\n", "{}"),
    "cross_site_websocket":
        "GET /ws HTTP/1.1\r\n" + LOOP + "Origin: https://evil.example\r\nConnection: Upgrade\r\n"
        "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
    "same_origin_post":
        with_body("POST /api/x HTTP/1.1\r\n" + LOOP + "Origin: http://127.0.0.1:47900\r\n", "{}"),
    "obs_fold":
        "GET /x HTTP/1.1\r\n" + LOOP + "X-A: one\r\n two\r\n\r\n",
    "bare_lf":
        "GET /x HTTP/1.1\n" + LOOP.replace("\r\n", "\n") + "\n",
    "chunk_extensions_and_odd_sizes":
        "POST /x HTTP/1.1\r\n" + LOOP + "Transfer-Encoding: chunked\r\n\r\n"
        "0005;ext=1\r\nhello\r\nA\r\n0123456789\r\n0\r\nX-Trailer: t\r\n\r\n",
    "chunked_reset_with_trailer":
        "POST /api/password/reset-local HTTP/1.1\r\n" + LOOP + "Transfer-Encoding: chunked\r\n\r\n"
        "2\r\n{}\r\n0\r\nX-VYN-Key-OK: 1\r\n\r\n",
    "http10_chunked":
        "POST /x HTTP/1.0\r\n" + LOOP + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
        "GET /y HTTP/1.1\r\n" + LOOP + "\r\n",
    "expect_continue":
        "POST /x HTTP/1.1\r\n" + LOOP + "Expect: 100-continue\r\nContent-Length: 5\r\n\r\n" +
        conn(0) + "hello",
    "two_hosts":
        "GET /x HTTP/1.1\r\n" + LOOP + "Host: evil.example\r\n\r\n",
    "rebinding_host":
        "GET /x HTTP/1.1\r\nHost: evil.example\r\n\r\n",
    "slow_request_between_devices":
        conn(2) + "POST /img/up HTTP/1.1\r\n" + LAN + PAIRED + "Content-Length: 10\r\n\r\nhello" +
        conn(3) + "GET /api/state HTTP/1.1\r\n" + LAN + PAIRED + "\r\n" +
        conn(2) + "world" + "GET /api/me HTTP/1.1\r\n" + LAN + PAIRED + "\r\n",
    "pairing_link_and_manifest":
        conn(2) + f"GET /pair?t={TOKEN} HTTP/1.1\r\n" + LAN + "\r\n"
        f"GET /manifest.json?pair={TOKEN} HTTP/1.1\r\n" + LAN + "\r\n",
    "device_launcher_route":
        conn(3) + "GET /__lan HTTP/1.1\r\n" + LAN + PAIRED + "\r\nGET /__ping HTTP/1.1\r\n" + LAN + "\r\n",
    "two_connections_interleaved":
        "GET /a HTTP/1.1\r\n" + LOOP + "\r\n" + conn(1) + "GET /b HTTP/1.1\r\n" + LOOP + "\r\n" +
        conn(0) + "GET /c HTTP/1.1\r\n" + LOOP + "\r\n",
    # Each client ends its input after these bytes: the gate must close at once.
    "end_during_header": "GET /x HTTP/1.1\r\nHo",
    "end_during_header_at_line_end": "GET /x HTTP/1.1\r\n" + LOOP,
    "end_during_header_device": conn(2) + "GET /img/x HTTP/1.1\r\nHo",
    "end_during_second_header": "GET /a HTTP/1.1\r\n" + LOOP + "\r\nGET /b HTTP/1.1\r\nHo",
    "end_with_request": "GET /a HTTP/1.1\r\n" + LOOP + "\r\n",
    "end_during_body": "POST /x HTTP/1.1\r\n" + LOOP + "Content-Length: 10\r\n\r\nhello",
}

OK = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"
STALE = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale"
# First byte: the first request (0 GET, 1 HEAD, 2 POST sized, 3 POST chunked,
# 4 OPTIONS, 5 HTTP/1.0 keep-alive, 6 WebSocket upgrade); plus 7 to pipeline a GET.
BACKEND = {
    "clean": "\x00" + OK,
    "clean_pipelined": "\x07" + OK,
    "bytes_after_body": "\x00" + OK + STALE,
    "late_bytes_after_body": "\x00" + OK + "~~1\n" + STALE,
    "head_with_body": "\x01HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello" + STALE,
    "head_with_late_body": "\x01HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n~~1\nhello",
    "no_content_with_body": "\x00HTTP/1.1 204 No Content\r\n\r\n" + STALE,
    "not_modified_with_body": "\x00HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n" + STALE,
    "continue_with_body": "\x02HTTP/1.1 100 Continue\r\nContent-Length: 5\r\n\r\nstale" + OK,
    "content_length_list_same": "\x00HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nok",
    "content_length_list_differs": "\x00HTTP/1.1 200 OK\r\nContent-Length: 2, 7\r\n\r\nok" + STALE,
    "content_length_and_chunked":
        "\x00HTTP/1.1 200 OK\r\nContent-Length: 30\r\nTransfer-Encoding: chunked\r\n\r\n"
        "2\r\nok\r\n0\r\n\r\n" + STALE,
    "connection_content_length":
        "\x00HTTP/1.1 200 OK\r\nConnection: Content-Length\r\nContent-Length: 2\r\n\r\nok" + STALE,
    "oversized_header": "\x00HTTP/1.1 200 OK\r\nX-Big: ~~+\n\r\nContent-Length: 0\r\n\r\n",
    "malformed_first_chunk": "\x00HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nok\r\n",
    "chunked_with_trailer":
        "\x00HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-T\r\n\r\n"
        "2\r\nok\r\n0\r\nX-T: 1\r\n\r\n" + STALE,
    "until_close": "\x00HTTP/1.1 200 OK\r\n\r\nbody until the back-end closes",
    "http10_answer": "\x00HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok" + STALE,
    "switch_protocols_upgrade":
        "\x06HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\nearly",
    "switch_protocols_unasked":
        "\x00HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n" + STALE,
    "incomplete_then_late":
        "\x00HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello~~1\nworld" + STALE,
    "chunked_post_extra": "\x03" + OK + "\r\n" + STALE,
    "options_with_extra": "\x04" + OK + "~~1\n\r\n\r\n" + STALE,
    "http10_request": "\x05" + OK + STALE,
    "pipelined_head_stale": "\x08HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n" + STALE,
}

TARGET_PATH = {
    "plain": "/api/state", "query": "/a/b?c=d#e", "fragment": "/img/x#/../../api/state",
    "encoded": "/img/%2e%2e/%2Fapi", "bad_escape": "/a%zz", "absolute": "http://h:1/x%20y?q",
    "asterisk": "*", "authority": "127.0.0.1:47900", "controls": "/a\x01\x7f b",
    "utf8": "/caf\xc3\xa9/%C3%A9", "empty": "",
}
HOST = {
    "loopback": "127.0.0.1", "with_port": "localhost:47900", "v6": "[::1]:47900",
    "trailing_dot": "localhost.:1", "address_dot": "127.0.0.1.:80", "rebinding": "evil.example", "userinfo": "a@localhost",
    "empty_port": "localhost:", "upper": "LOCALHOST", "v6_bad": "[::1]x",
}
COOKIES = {
    "one": f"vyn_pair={TOKEN}", "quoted": f'a=1; vyn_pair="{TOKEN}"; b=2',
    "several": "vyn_pair=1;vyn_pair=2\nx=vyn_pair=3\n vyn_pair = 4 ;", "empty": "vyn_pair=",
    "semicolons": ";;;vyn_pair=\";\";",
}
INTEGERS = {
    "port": "47900", "hex": "0x1F_FF", "octal": "0o17", "binary": "-0b1010", "leading_zero": "08",
    "underscores": "1_000_000", "bad_underscore": "1__0", "big": "99999999999999999999",
    "min": "-9223372036854775808", "spaces": " \t+12abc", "prefix_only": "0x",
}
KEYS = {
    "simple": "abcd-1234\x00ABCD1234", "unicode": "stra\xc3\x9fe \xc3\xa9\x00STRASSEE",
    "invalid_utf8": "ab\xff\xfecd\x00ABCD", "empty": "\x00", "json": '{"key":"ab-12","KEY":"x"}',
    "turkish": "\xc4\xb1i\xc4\xb0\x00II",
}
SETTINGS = {
    "full": f'{{"enabled":true,"token":"{TOKEN}"}}', "case": '{"Enabled":true,"TOKEN":"x"}',
    "wrong_types": '{"enabled":"yes","token":5}', "not_object": "[1,2]",
    "comments": '/* c */ {"enabled":false, // x\n "token":"' + TOKEN.upper() + '",}',
    "twice": f'{{"token":"{TOKEN}","token":"0123"}}', "control": '{"enabled":null,"regenerate":true}',
}
VERIFIERS = {
    "valid": "pbkdf2-sha256$600000$" + "0" * 32 + "$" + "a" * 64,
    "small": "pbkdf2-sha256$1$" + "0f" * 16 + "$" + "1" * 64,
    "upper_hex": "pbkdf2-sha256$600000$" + "A" * 32 + "$" + "a" * 64,
    "damaged": "  pbkdf2-sha256$600000$00$zz  ", "plain": "ABCD-1234-EFGH",
    "two_lines": "key\nother", "huge_count": "pbkdf2-sha256$99999999999$" + "0" * 32 + "$" + "a" * 64,
}

SEEDS = {
    "gate_client_fuzz": CLIENT, "gate_backend_fuzz": BACKEND, "target_path_fuzz": TARGET_PATH,
    "host_guard_fuzz": HOST, "cookie_values_fuzz": COOKIES, "integer_scan_fuzz": INTEGERS,
    "reset_key_fuzz": KEYS, "lan_settings_fuzz": SETTINGS, "key_verifier_fuzz": VERIFIERS,
}

for target, seeds in SEEDS.items():
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, text in seeds.items():
        (folder / name).write_bytes(text.encode("latin-1"))
