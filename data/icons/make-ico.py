#!/usr/bin/python3
"""Builds the Windows icon from the 16-pixel PNG: three 16 x 16 images, in 16 colours, in 256 colours
and in 32-bit colour with transparency, as Windows picks among them by the screen's colour depth.

Usage: make-ico.py orlaveta-16.png orlaveta.ico
"""

import struct
import sys
import zlib

# The 16 colours of Windows' standard palette, in their usual order.
COLORES_VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def leer_png(ruta):
    """The pixels of an 8-bit RGBA PNG, as rsvg-convert writes it: rows of (r, g, b, a), top first."""
    with open(ruta, "rb") as archivo:
        datos = archivo.read()
    if datos[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{ruta}: not a PNG file")
    posicion, comprimido = 8, b""
    while posicion < len(datos):
        (longitud,) = struct.unpack(">I", datos[posicion:posicion + 4])
        tipo = datos[posicion + 4:posicion + 8]
        contenido = datos[posicion + 8:posicion + 8 + longitud]
        if tipo == b"IHDR":
            ancho, alto, bits, color, _, _, entrelazado = struct.unpack(">IIBBBBB", contenido)
            if (bits, color, entrelazado) != (8, 6, 0):
                sys.exit(f"{ruta}: only 8-bit RGBA PNGs without interlacing are read")
        elif tipo == b"IDAT":
            comprimido += contenido
        posicion += 12 + longitud
    crudo = zlib.decompress(comprimido)
    paso = ancho * 4
    filas, anterior = [], bytearray(paso)
    for y in range(alto):
        filtro = crudo[y * (paso + 1)]
        fila = bytearray(crudo[y * (paso + 1) + 1:(y + 1) * (paso + 1)])
        for i in range(paso):
            izquierda = fila[i - 4] if i >= 4 else 0
            arriba = anterior[i]
            arriba_izquierda = anterior[i - 4] if i >= 4 else 0
            if filtro == 1:
                fila[i] = (fila[i] + izquierda) & 0xFF
            elif filtro == 2:
                fila[i] = (fila[i] + arriba) & 0xFF
            elif filtro == 3:
                fila[i] = (fila[i] + (izquierda + arriba) // 2) & 0xFF
            elif filtro == 4:
                p = izquierda + arriba - arriba_izquierda
                pa, pb, pc = abs(p - izquierda), abs(p - arriba), abs(p - arriba_izquierda)
                prediccion = izquierda if pa <= pb and pa <= pc else arriba if pb <= pc else arriba_izquierda
                fila[i] = (fila[i] + prediccion) & 0xFF
        filas.append([tuple(fila[x * 4:x * 4 + 4]) for x in range(ancho)])
        anterior = fila
    return filas


def cercano(color, paleta):
    r, g, b = color
    return min(range(len(paleta)),
               key=lambda i: 2 * (paleta[i][0] - r) ** 2 + 4 * (paleta[i][1] - g) ** 2 + 3 * (paleta[i][2] - b) ** 2)


def relleno(n):
    return b"\0" * (-n % 4)


def mascara(filas):
    """The AND mask: 1 where the screen shows through, rows bottom first, each padded to 32 bits."""
    salida = b""
    for fila in reversed(filas):
        bits = 0
        for x, (_, _, _, a) in enumerate(fila):
            if a < 128:
                bits |= 0x80000000 >> x
        salida += struct.pack(">I", bits)
    return salida


def cabecera(ancho, alto, bits, colores):
    # BITMAPINFOHEADER; the height counts the colour bitmap and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, ancho, alto * 2, 1, bits, 0, 0, 0, 0, colores, 0)


def imagen_con_paleta(filas, paleta, bits):
    lado = len(filas)
    indices = [[cercano(p[:3], paleta) if p[3] >= 128 else 0 for p in fila] for fila in filas]
    tabla = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in paleta)
    tabla += b"\0" * (4 * (2 ** bits - len(paleta)))
    mapa = b""
    for fila in reversed(indices):
        if bits == 4:
            datos = bytes((fila[x] << 4) | fila[x + 1] for x in range(0, lado, 2))
        else:
            datos = bytes(fila)
        mapa += datos + relleno(len(datos))
    return cabecera(lado, lado, bits, 2 ** bits) + tabla + mapa + mascara(filas)


def imagen_de_32_bits(filas):
    lado = len(filas)
    mapa = b"".join(struct.pack("<BBBB", b, g, r, a) for fila in reversed(filas) for r, g, b, a in fila)
    return cabecera(lado, lado, 32, 0) + mapa + mascara(filas)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    filas = leer_png(sys.argv[1])
    if len(filas) != 16 or len(filas[0]) != 16:
        sys.exit(f"{sys.argv[1]}: the image must be 16 x 16")

    # Black first: the transparent pixels take index 0, black, so that they leave the screen as it is.
    propios = sorted({p[:3] for fila in filas for p in fila if p[3] >= 128} - {(0, 0, 0)})
    paleta_256 = [(0, 0, 0)] + propios[:255]

    imagenes = [
        (4, 16, imagen_con_paleta(filas, COLORES_VGA, 4)),
        (8, 0, imagen_con_paleta(filas, paleta_256, 8)),
        (32, 0, imagen_de_32_bits(filas)),
    ]
    # ICONDIR, then one ICONDIRENTRY per image, then the images.
    salida = struct.pack("<HHH", 0, 1, len(imagenes))
    desplazamiento = 6 + 16 * len(imagenes)
    for bits, colores, datos in imagenes:
        salida += struct.pack("<BBBBHHII", 16, 16, colores, 0, 1, bits, len(datos), desplazamiento)
        desplazamiento += len(datos)
    salida += b"".join(datos for _, _, datos in imagenes)
    with open(sys.argv[2], "wb") as archivo:
        archivo.write(salida)


if __name__ == "__main__":
    main()
