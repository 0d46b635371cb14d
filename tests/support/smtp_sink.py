#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the tests: smtp_sink.py FOLDER

Listens on a free port and prints it on the first line once it accepts
connections; ends when its standard input closes, so a test that dies takes
its server with it. Every message it receives is taken apart with Python's email
package and written as FOLDER/N.json (envelope, headers, body, attachments as
base64), before the server answers 250, so a client that was told the mail
went out finds the file there."""
import asyncio
import base64
import email
import email.policy
import email.utils
import json
import os
import sys
import threading

from aiosmtpd.smtp import SMTP


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        name, address = email.utils.parseaddr(str(message['From']))
        body = None
        attachments = []
        for part in message.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                attachments.append({'filename': part.get_filename(), 'type': part.get_content_type(),
                                    'data': base64.b64encode(part.get_payload(decode=True)).decode('ascii')})
            elif part.get_content_type() == 'text/plain' and body is None:
                body = part.get_content()
        self.count += 1
        record = {'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos, 'from_name': name,
                  'from_address': address, 'to': str(message['To']), 'subject': str(message['Subject']),
                  'date': str(message['Date']), 'body': body, 'attachments': attachments}
        path = os.path.join(self.folder, '%d.json' % self.count)
        with open(path + '.part', 'w', encoding='utf-8') as f:
            json.dump(record, f)
        os.rename(path + '.part', path)
        return '250 Message accepted'


def main():
    folder = sys.argv[1]
    loop = asyncio.new_event_loop()
    handler = Handler(folder)
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(handler, hostname='sink.test', data_size_limit=None), host='127.0.0.1', port=0))
    print(server.sockets[0].getsockname()[1], flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    loop.run_forever()


if __name__ == '__main__':
    main()
