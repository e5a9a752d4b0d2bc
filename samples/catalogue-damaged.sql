-- A damaged copy of the demo catalogue, for `lumform check`: run it after catalogue.sql.
--   lumform init --db sqlite:demo.db --script samples/catalogue.sql
--   lumform init --db sqlite:demo.db --script samples/catalogue-damaged.sql
--   lumform check --db sqlite:demo.db                 (the findings and the plan; exit 3)
--   lumform check --db sqlite:demo.db --repair --yes  (the index repair as planned)
-- Each statement plants one fault, named in its comment as check names it.

-- The index repair mends these four:
-- missing-column, repaired by renaming the field: the customers' phone column was renamed.
ALTER TABLE clientes RENAME COLUMN Telefono TO Celular;
-- missing-column, repaired by deleting the field: the notes column was dropped (it was the last).
ALTER TABLE clientes DROP COLUMN Notas;
-- uncovered-column: the invoice lines gained a discount.
ALTER TABLE facturas_lineas ADD COLUMN Descuento DECIMAL(19,4);
-- index: a journal field says it stands where it does not.
UPDATE campos SET IndexC = 8 WHERE LlaveComb = 'ASIENTOS-Descripcion';

-- These need a person:
-- type: a number column described as a date.
UPDATE campos SET Tipo = 'FECHA' WHERE LlaveComb = 'CLIENTES-Cupo';
-- key: a key field over a column that is not in the table's primary key.
UPDATE campos SET Origen = 'LLAVE' WHERE LlaveComb = 'ASIENTOS-Numero';
-- detail: the invoice names a detail object no form shows.
UPDATE formularios SET NomDet = 'lineas_factura' WHERE IdForm = 'FACTURAS';
-- subtotal: the journal's own subtotal query places a subtotal in a column no field has.
UPDATE campos SET IdxST = 12 WHERE LlaveComb = 'ASIENTOS-Credito';
-- allowed-list: beto's list names a voucher that does not exist.
UPDATE usuariosform SET Filtro = '''CE'',''ZZ'',''1105''' WHERE IdPermiso = 7;
