-- head; comment
DROP TABLE IF EXISTS 04_cuentas;
CREATE TABLE t (a VARCHAR(10), b TEXT) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO t VALUES ('O''Neil', 'Núñez'), ('a\'b', "c;d");
/* block
   comment; */ UPDATE t SET b = '{x}*{y}' WHERE a = 'x' # tail;
;
SELECT IF(@StBD, 1, 0) AS n
