#!/usr/bin/env python3
"""Writes the desktop entry or the AppStream metainfo file from its template.

usage: write_desktop_metadata.py TEMPLATE OUTPUT CATALOG_FOLDER [NAME=VALUE...]

@NAME@ becomes VALUE. A line holding @key@, where key is a text of the message catalogs
(intl_<language>.json), is written once per interface language: first in English as it stands,
then in each other language, marked the way the format marks a translation: "Key[de]=..." in a
desktop entry (OUTPUT ending in .desktop), xml:lang="de" on the line's element in XML. The
program's interface and its menu entry thus speak the same languages from the same texts.
"""
import glob
import json
import os
import re
import sys
from xml.sax.saxutils import escape

CATALOG_KEY = re.compile(r'@([a-z][a-z_]*)@')


def load_catalogs(folder):
    catalogs = {}
    for path in sorted(glob.glob(os.path.join(folder, 'intl_*.json'))):
        language = os.path.basename(path)[len('intl_'):-len('.json')]
        with open(path, encoding='utf-8') as file:
            catalogs[language] = json.load(file)
    if 'en' not in catalogs:
        sys.exit('no English catalog in ' + folder)
    return catalogs


def translated_line(line, language, is_desktop):
    if is_desktop:
        return re.sub(r'^([A-Za-z-]+)=', r'\1[%s]=' % language, line, count=1)
    return re.sub(r'<([A-Za-z_]+)', r'<\1 xml:lang="%s"' % language, line, count=1)


def expand_line(line, catalogs, is_desktop):
    keys = [key for key in CATALOG_KEY.findall(line) if key in catalogs['en']]
    if not keys:
        return [line]
    lines = []
    for language in ['en'] + sorted(code for code in catalogs if code != 'en'):
        text = line
        for key in keys:
            value = catalogs[language][key]
            if '\n' in value:
                sys.exit('%s in intl_%s.json holds a line break, which %s cannot' % (key, language, line))
            text = text.replace('@%s@' % key, value if is_desktop else escape(value))
        lines.append(text if language == 'en' else translated_line(text, language, is_desktop))
    return lines


def main(arguments):
    if len(arguments) < 3:
        sys.exit(__doc__)
    template, output, catalog_folder = arguments[:3]
    values = dict(argument.split('=', 1) for argument in arguments[3:])
    catalogs = load_catalogs(catalog_folder)
    is_desktop = output.endswith('.desktop')
    with open(template, encoding='utf-8') as file:
        text = file.read()
    for name, value in values.items():
        text = text.replace('@%s@' % name, value if is_desktop else escape(value))
    lines = []
    for line in text.split('\n'):
        lines.extend(expand_line(line, catalogs, is_desktop))
    with open(output, 'w', encoding='utf-8') as file:
        file.write('\n'.join(lines))


if __name__ == '__main__':
    main(sys.argv[1:])
