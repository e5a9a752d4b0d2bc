-- LumApp362 demo catalogue: the catalogue tables the library reads, the voucher and account
-- tables that form opening lists, and the business tables the demo forms save to.
--
-- MySQL dialect. Runs unchanged on MariaDB/MySQL and, through lum::Connection, on SQLite:
--   lum::RunScript(*lum::Connection::Open("sqlite:demo.db?mode=rwc"), text)   (include/lumapp/contracts/SqlScript.h)
--   mariadb DATABASE < samples/catalogue.sql
-- Text comparisons ignore letter case on both: the tables take utf8mb4_unicode_ci on MariaDB,
-- and the SQLite backend declares every text column COLLATE NOCASE.
-- docs/catalogue.md describes every table and column.
--
-- Forms:   FACTURAS (invoices, master) with FACTURASDET (invoice lines, detail, 3 subtotals);
--          CLIENTES (customers, combined key Sucursal + Codigo);
--          ASIENTOS (journal entries: opened by picking a voucher and an account).
-- Users:   ana  - every right on every form, blank allowed lists;
--          beto - may not delete invoices, may only add invoice lines, may not open CLIENTES;
--                 his allowed list on ASIENTOS names vouchers and accounts.

DROP TABLE IF EXISTS usuariosform;
DROP TABLE IF EXISTS modulosprog;
DROP TABLE IF EXISTS campos;
DROP TABLE IF EXISTS formularios;
DROP TABLE IF EXISTS comprobantes;
DROP TABLE IF EXISTS 06cuentas;
DROP TABLE IF EXISTS 04_cuentas;
DROP TABLE IF EXISTS facturas_lineas;
DROP TABLE IF EXISTS facturas;
DROP TABLE IF EXISTS clientes;
DROP TABLE IF EXISTS asientos;

-- ---------------------------------------------------------------------------------------------
-- Catalogue tables

-- Program modules; formularios.Modulo joins IdMod.
CREATE TABLE modulosprog (
  IdMod TINYINT UNSIGNED NOT NULL PRIMARY KEY,
  NombreModulo VARCHAR(40)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per form and one per detail form (found through the master's NomDet = its ObjetoSQL).
CREATE TABLE formularios (
  IdForm VARCHAR(20) NOT NULL PRIMARY KEY,
  ObjetoSQL VARCHAR(60),
  Modulo TINYINT UNSIGNED,
  Tipo_Obj_SQL VARCHAR(10),
  FormPRG VARCHAR(30),
  Titulo VARCHAR(60),
  Tabla VARCHAR(120),
  Llave VARCHAR(30),
  PrimerEnfoque TINYINT UNSIGNED,
  Llave1 VARCHAR(30),
  Llave2 VARCHAR(30),
  IdComplemento TINYINT UNSIGNED,
  SePuedeAgregar TINYINT(1),
  SePuedeModificar TINYINT(1),
  SePuedeEliminar TINYINT(1),
  VerFormPred TINYINT(1),
  TieneDetalles TINYINT(1),
  NomDet VARCHAR(60),
  NomCampoPri VARCHAR(30),
  NomCampoSec VARCHAR(30),
  QueryST TEXT,
  Filtro VARCHAR(255),
  ContextoAyuda INT,
  MostrarHasta TINYINT UNSIGNED
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per field of a form, keyed IdForm-NomCampo; the ...ST columns define its subtotal.
CREATE TABLE campos (
  LlaveComb VARCHAR(60) NOT NULL PRIMARY KEY,
  IdForm VARCHAR(20) NOT NULL,
  IndexC SMALLINT,
  NomCampo VARCHAR(30) NOT NULL,
  Titulo VARCHAR(60),
  Formato VARCHAR(30),
  Ancho SMALLINT,
  AnchoTitulo SMALLINT,
  B_AnchoDescrip SMALLINT,
  LongitudMin SMALLINT,
  Alto INT,
  AccionENTER VARCHAR(20),
  Estilo VARCHAR(20),
  FormaGenerar VARCHAR(30),
  Formula VARCHAR(255),
  FormOrigen VARCHAR(20),
  Tabla VARCHAR(30),
  Campo VARCHAR(30),
  Origen VARCHAR(20),
  Tipo VARCHAR(30),
  B_TipoOrigen VARCHAR(20),
  B_SQL TEXT,
  B_IdCampoDep TINYINT UNSIGNED,
  B_IdCampoDev TINYINT UNSIGNED,
  B_AnchoColumnas VARCHAR(60),
  B_Cantcampos TINYINT UNSIGNED,
  B_ForzarLista TINYINT(1),
  Alineacion TINYINT,
  ValorPredeterminado VARCHAR(60),
  MensajeBE VARCHAR(255),
  IdxST SMALLINT,
  EtiquetaST VARCHAR(30),
  AnchoTitST DOUBLE,
  AnchoST DOUBLE,
  OperacionST TINYINT,
  FormatoST VARCHAR(30),
  ValorST DECIMAL(19,4) DEFAULT 0
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per user and form: the user's flags and allowed list (an SQL IN( ) list) for it.
CREATE TABLE usuariosform (
  IdPermiso INT NOT NULL PRIMARY KEY,
  CodForm VARCHAR(20) NOT NULL,
  CodUser VARCHAR(40) NOT NULL,
  Filtro VARCHAR(255),
  VER TINYINT(1),
  INSERTAR TINYINT(1),
  EDITAR TINYINT(1),
  ELIMINAR TINYINT(1)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Indexes every catalogue needs (docs/catalogue.md, "Indexes"). Each serves a statement that runs
-- for every form opened, so that opening a form costs the same in a catalogue of 5 forms as in
-- one of 5,000. The primary keys above serve formularios(IdForm) and modulosprog(IdMod).

-- A form's fields, in IndexC order, and its subtotals.
CREATE INDEX campos_idform ON campos (IdForm, IndexC);
-- The detail form of a master: the form whose ObjetoSQL the master's NomDet names.
CREATE INDEX formularios_objetosql ON formularios (ObjetoSQL);
-- The user's permission rows (the forms recordset), joined with their forms.
CREATE INDEX usuariosform_coduser ON usuariosform (CodUser, CodForm);

-- ---------------------------------------------------------------------------------------------
-- Vouchers and accounts offered at form opening

CREATE TABLE comprobantes (
  IdComprobante VARCHAR(10) NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(60),
  CategoriaDoc VARCHAR(20),
  Submodulo VARCHAR(20),
  FormEspecifico TINYINT(1)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The chart of accounts of program versions from 3.2 (six-digit codes) ...
CREATE TABLE 06cuentas (
  Codigo VARCHAR(20) NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(80),
  ManejaSaldosIniciales TINYINT(1)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ... and of the versions below 3.2 (four-digit codes).
CREATE TABLE 04_cuentas (
  Codigo VARCHAR(20) NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(80),
  ManejaSaldosIniciales TINYINT(1)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Business tables

CREATE TABLE clientes (
  Sucursal SMALLINT NOT NULL,
  Codigo VARCHAR(10) NOT NULL,
  Nombre VARCHAR(60),
  Nit VARCHAR(20),
  Direccion VARCHAR(80),
  Telefono VARCHAR(20),
  FechaAlta DATE,
  Activo TINYINT(1),
  Cupo DECIMAL(19,4),
  Notas TEXT,
  PRIMARY KEY (Sucursal, Codigo)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE facturas (
  NumFactura INT NOT NULL PRIMARY KEY,
  Fecha DATE,
  Hora TIME,
  Sucursal SMALLINT,
  CodCliente VARCHAR(10),
  Mes VARCHAR(7),
  Puesto TINYINT UNSIGNED,
  Contado TINYINT(1),
  Registrado DATETIME,
  Observaciones TEXT,
  Total DECIMAL(19,4)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE facturas_lineas (
  IdLinea INT NOT NULL PRIMARY KEY,
  NumFactura INT NOT NULL,
  Producto VARCHAR(20),
  Descripcion VARCHAR(60),
  Cantidad DECIMAL(19,4),
  Precio DECIMAL(19,4),
  Importe DECIMAL(19,4)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE asientos (
  IdAsiento INT NOT NULL PRIMARY KEY,
  TipoDocumento VARCHAR(10),
  Numero INT,
  Fecha DATE,
  Mes VARCHAR(7),
  Cuenta VARCHAR(20),
  Descripcion VARCHAR(80),
  Debito DECIMAL(19,4),
  Credito DECIMAL(19,4)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Forms

INSERT INTO modulosprog (IdMod, NombreModulo) VALUES
  (1, 'Ventas'),
  (2, 'Contabilidad');

INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave,
    PrimerEnfoque, Llave1, Llave2, IdComplemento, SePuedeAgregar, SePuedeModificar,
    SePuedeEliminar, VerFormPred, TieneDetalles, NomDet, NomCampoPri, NomCampoSec, QueryST,
    Filtro, ContextoAyuda, MostrarHasta) VALUES
  -- Invoices of the session's branch; the lines are the form whose ObjetoSQL is facturas_lineas.
  ('FACTURAS', 'facturas', 1, 'TABLA', 'frmFactura', 'Facturas de venta', 'facturas',
   'NumFactura', 1, NULL, NULL, NULL, 1, 1, 1, 1, 1, 'facturas_lineas', 'NumFactura',
   'NumFactura', NULL, 'SUCURSAL', 10, 0),
  ('FACTURASDET', 'facturas_lineas', 1, 'TABLA', 'frmFactura', 'Lineas de la factura',
   'facturas_lineas', 'IdLinea', 2, NULL, NULL, NULL, 1, 1, 1, 0, 0, NULL, NULL, NULL, NULL,
   NULL, NULL, 50),
  -- Customers: no single unique key; Llave1 (Sucursal) stands in for it.
  ('CLIENTES', 'clientes', 1, 'TABLA', 'frmClientes', 'Clientes', 'clientes', NULL, 1,
   'Sucursal', 'Codigo', 0, 1, 1, 1, 0, 0, NULL, NULL, NULL, NULL, '', 20, 0),
  -- Journal entries: the user picks a document type and a receivable account from the allowed
  -- list; the open month narrows the rest. Entries are never deleted. Own subtotal query.
  ('ASIENTOS', 'asientos', 2, 'TABLA', 'frmAsientos', 'Asientos contables', 'asientos',
   'IdAsiento', 1, NULL, NULL, 7, 1, 1, 0, 1, 0, NULL, NULL, NULL,
   'SELECT SUM(Debito) AS Debito, SUM(Credito) AS Credito FROM asientos',
   'ESCOGERTD|ESCOGERCTACXC|MES', 30, 0);

-- Fields. Alineacion 9 aligns by data kind. Lines without a subtotal leave the ...ST columns Null.
INSERT INTO campos (IdForm, LlaveComb, IndexC, NomCampo, Titulo, Tipo, Tabla, Campo, Origen,
    Estilo, Formato, Ancho, AnchoTitulo, Alto, LongitudMin, Alineacion, ValorPredeterminado,
    AccionENTER, MensajeBE) VALUES
  ('FACTURAS', 'FACTURAS-NumFactura', 0, 'NumFactura', 'Factura No.', 'NUMERO', 'facturas',
   'NumFactura', 'LLAVE', 'NORMAL', '0', 1200, 1500, 0, 1, 9, NULL, NULL,
   'Numero de la factura'),
  ('FACTURAS', 'FACTURAS-Fecha', 1, 'Fecha', 'Fecha', 'FECHA', 'facturas', 'Fecha', 'Index',
   'NORMAL', 'dd/mm/yyyy', 1200, 1500, 0, 0, 9, NULL, NULL, NULL),
  ('FACTURAS', 'FACTURAS-Hora', 2, 'Hora', 'Hora', 'HORA', 'facturas', 'Hora', 'Index',
   'NORMAL', 'hh:mm', 900, 1500, 0, 0, 2, NULL, NULL, NULL),
  ('FACTURAS', 'FACTURAS-Sucursal', 3, 'Sucursal', 'Sucursal', 'NUMERO', 'facturas',
   'Sucursal', 'Index', 'NORMAL', '0', 600, 1500, 0, 1, 9, '1', NULL, NULL),
  ('FACTURAS', 'FACTURAS-CodCliente', 4, 'CodCliente', 'Cliente', 'TEXTO', 'facturas',
   'CodCliente', 'Index', 'NORMAL', NULL, 1200, 1500, 0, 1, 0, NULL, 'TABSIG',
   'Escoja el cliente de la lista (F4)'),
  ('FACTURAS', 'FACTURAS-NomCliente', 5, 'NomCliente', 'Nombre del cliente', 'TEXTO', NULL,
   NULL, 'Index', 'BLOQUEADO', NULL, 4000, 1500, 0, 0, 0, NULL, NULL, NULL),
  ('FACTURAS', 'FACTURAS-Mes', 6, 'Mes', 'Mes', 'TEXTO', 'facturas', 'Mes', 'Index',
   'BLOQUEADO', NULL, 900, 1500, 0, 0, 2, '@MES', NULL, NULL),
  ('FACTURAS', 'FACTURAS-Puesto', 7, 'Puesto', 'Puesto', 'NUMERO', 'facturas', 'Puesto',
   'Index', 'BLOQUEADO', '0', 600, 1500, 0, 0, 9, '@PUESTO', NULL, NULL),
  ('FACTURAS', 'FACTURAS-Contado', 8, 'Contado', 'De contado', 'LOGICO', 'facturas', 'Contado',
   'Index', 'NORMAL', NULL, 600, 1500, 0, 0, 2, NULL, NULL, NULL),
  ('FACTURAS', 'FACTURAS-Registrado', 9, 'Registrado', 'Registrado', 'FECHAHORA', 'facturas',
   'Registrado', 'Index', 'BLOQUEADO', NULL, 2600, 1500, 0, 0, 9, NULL, NULL, NULL),
  ('FACTURAS', 'FACTURAS-Observaciones', 10, 'Observaciones', 'Observaciones', 'TEXTOML',
   'facturas', 'Observaciones', 'Index', 'NORMAL', NULL, 6000, 1500, 900, 0, 0, NULL, NULL,
   NULL),
  ('FACTURAS', 'FACTURAS-Total', 11, 'Total', 'Total', 'NUMERO', 'facturas', 'Total', 'Index',
   'BLOQUEADO', '#,##0.00', 1500, 1500, 0, 0, 9, NULL, NULL, NULL),

  ('FACTURASDET', 'FACTURASDET-IdLinea', 0, 'IdLinea', 'Id', 'NUMERO', 'facturas_lineas',
   'IdLinea', 'LLAVE', 'OCULTO', '0', 0, 0, 0, 0, 9, NULL, NULL, NULL),
  ('FACTURASDET', 'FACTURASDET-NumFactura', 1, 'NumFactura', 'Factura No.', 'NUMERO',
   'facturas_lineas', 'NumFactura', 'Index', 'OCULTO', '0', 0, 0, 0, 0, 9, NULL, NULL, NULL),
  ('FACTURASDET', 'FACTURASDET-Producto', 2, 'Producto', 'Producto', 'TEXTO',
   'facturas_lineas', 'Producto', 'Index', 'NORMAL', NULL, 1200, 1200, 0, 1, 0, NULL, NULL,
   NULL),
  ('FACTURASDET', 'FACTURASDET-Descripcion', 3, 'Descripcion', 'Descripcion', 'TEXTO',
   'facturas_lineas', 'Descripcion', 'Index', 'NORMAL', NULL, 4000, 4000, 0, 0, 0, NULL, NULL,
   NULL),
  ('FACTURASDET', 'FACTURASDET-Cantidad', 4, 'Cantidad', 'Cantidad', 'NUMERO',
   'facturas_lineas', 'Cantidad', 'Index', 'NORMAL', '#,##0.00', 1000, 1000, 0, 0, 9, '1',
   NULL, NULL),
  ('FACTURASDET', 'FACTURASDET-Precio', 5, 'Precio', 'Precio', 'NUMERO', 'facturas_lineas',
   'Precio', 'Index', 'NORMAL', '#,##0.00', 1200, 1200, 0, 0, 9, NULL, NULL, NULL),
  ('FACTURASDET', 'FACTURASDET-Importe', 6, 'Importe', 'Importe', 'NUMERO', 'facturas_lineas',
   'Importe', 'Index', 'BLOQUEADO', '#,##0.00', 1500, 1500, 0, 0, 9, NULL, NULL, NULL),

  ('CLIENTES', 'CLIENTES-Sucursal', 0, 'Sucursal', 'Sucursal', 'NUMERO', 'clientes',
   'Sucursal', 'LLAVECOMB', 'NORMAL', '0', 600, 1500, 0, 1, 9, '1', NULL, NULL),
  ('CLIENTES', 'CLIENTES-Codigo', 1, 'Codigo', 'Codigo', 'TEXTO', 'clientes', 'Codigo',
   'LLAVECOMB', 'NORMAL', NULL, 1200, 1500, 0, 1, 0, NULL, NULL,
   'Codigo del cliente dentro de su sucursal'),
  ('CLIENTES', 'CLIENTES-Nombre', 2, 'Nombre', 'Nombre', 'TEXTO', 'clientes', 'Nombre',
   'Index', 'NORMAL', NULL, 4000, 1500, 0, 3, 0, NULL, NULL, NULL),
  ('CLIENTES', 'CLIENTES-Nit', 3, 'Nit', 'NIT', 'TEXTO', 'clientes', 'Nit', 'Index', 'NORMAL',
   NULL, 1500, 1500, 0, 0, 0, NULL, NULL, NULL),
  ('CLIENTES', 'CLIENTES-Direccion', 4, 'Direccion', 'Direccion', 'TEXTO', 'clientes',
   'Direccion', 'Index', 'NORMAL', NULL, 4000, 1500, 0, 0, 0, NULL, NULL, NULL),
  ('CLIENTES', 'CLIENTES-Telefono', 5, 'Telefono', 'Telefono', 'TEXTO', 'clientes', 'Telefono',
   'Index', 'NORMAL', NULL, 1500, 1500, 0, 0, 0, NULL, NULL, NULL),
  ('CLIENTES', 'CLIENTES-FechaAlta', 6, 'FechaAlta', 'Cliente desde', 'FECHA', 'clientes',
   'FechaAlta', 'Index', 'NORMAL', 'dd/mm/yyyy', 1200, 1500, 0, 0, 9, NULL, NULL, NULL),
  ('CLIENTES', 'CLIENTES-Activo', 7, 'Activo', 'Activo', 'LOGICO', 'clientes', 'Activo',
   'Index', 'NORMAL', NULL, 600, 1500, 0, 0, 2, 'True', NULL, NULL),
  ('CLIENTES', 'CLIENTES-Cupo', 8, 'Cupo', 'Cupo de credito', 'NUMERO', 'clientes', 'Cupo',
   'Index', 'NORMAL', '#,##0.00', 1500, 1500, 0, 0, 9, NULL, NULL, NULL),
  ('CLIENTES', 'CLIENTES-Notas', 9, 'Notas', 'Notas', 'TEXTOML', 'clientes', 'Notas', 'Index',
   'NORMAL', NULL, 6000, 1500, 900, 0, 0, NULL, NULL, NULL),

  ('ASIENTOS', 'ASIENTOS-IdAsiento', 0, 'IdAsiento', 'Asiento No.', 'NUMERO', 'asientos',
   'IdAsiento', 'LLAVE', 'BLOQUEADO', '0', 1000, 1500, 0, 0, 9, NULL, NULL, NULL),
  ('ASIENTOS', 'ASIENTOS-TipoDocumento', 1, 'TipoDocumento', 'Comprobante', 'TEXTO',
   'asientos', 'TipoDocumento', 'Index', 'BLOQUEADO', NULL, 800, 1500, 0, 1, 0, NULL, NULL,
   NULL),
  ('ASIENTOS', 'ASIENTOS-Numero', 2, 'Numero', 'Numero', 'NUMERO', 'asientos', 'Numero',
   'Index', 'NORMAL', '0', 1000, 1500, 0, 1, 9, NULL, NULL, NULL),
  ('ASIENTOS', 'ASIENTOS-Fecha', 3, 'Fecha', 'Fecha', 'FECHA', 'asientos', 'Fecha', 'Index',
   'NORMAL', 'dd/mm/yyyy', 1200, 1500, 0, 0, 9, '@FECHAPROG', NULL, NULL),
  ('ASIENTOS', 'ASIENTOS-Mes', 4, 'Mes', 'Mes', 'TEXTO', 'asientos', 'Mes', 'Index',
   'BLOQUEADO', NULL, 900, 1500, 0, 0, 2, '@MES', NULL, NULL),
  ('ASIENTOS', 'ASIENTOS-Cuenta', 5, 'Cuenta', 'Cuenta', 'TEXTO', 'asientos', 'Cuenta',
   'Index', 'NORMAL', NULL, 1200, 1500, 0, 4, 0, NULL, NULL, NULL),
  ('ASIENTOS', 'ASIENTOS-Descripcion', 6, 'Descripcion', 'Descripcion', 'TEXTO', 'asientos',
   'Descripcion', 'Index', 'NORMAL', NULL, 4000, 1500, 0, 0, 0, NULL, NULL, NULL),
  ('ASIENTOS', 'ASIENTOS-Debito', 7, 'Debito', 'Debito', 'NUMERO', 'asientos', 'Debito',
   'Index', 'NORMAL', '#,##0.00', 1500, 1500, 0, 0, 9, NULL, NULL, NULL),
  ('ASIENTOS', 'ASIENTOS-Credito', 8, 'Credito', 'Credito', 'NUMERO', 'asientos', 'Credito',
   'Index', 'NORMAL', '#,##0.00', 1500, 1500, 0, 0, 9, NULL, NULL, NULL);

-- Look-ups: the statement, the dependent and returned column numbers, the list's column widths,
-- how many columns it shows, whether the value must come from the list, the description width.
UPDATE campos SET B_TipoOrigen = 'SQL',
    B_SQL = 'SELECT Codigo, Nombre FROM clientes ORDER BY Nombre',
    B_IdCampoDep = 2, B_IdCampoDev = 1, B_AnchoColumnas = '1200; 4000', B_Cantcampos = 2,
    B_ForzarLista = 1, B_AnchoDescrip = 4000, FormOrigen = 'CLIENTES'
  WHERE LlaveComb = 'FACTURAS-CodCliente';
UPDATE campos SET B_TipoOrigen = 'SQL',
    B_SQL = 'SELECT Codigo, Descripcion FROM 04_cuentas ORDER BY Codigo',
    B_IdCampoDep = 0, B_IdCampoDev = 1, B_AnchoColumnas = '1200; 4000', B_Cantcampos = 2,
    B_ForzarLista = 1, B_AnchoDescrip = 3000
  WHERE LlaveComb = 'ASIENTOS-Cuenta';

-- The line amount is worked out from the quantity and the price, and the invoice's total follows
-- the subtotal of the line amounts ({Importe} in a master formula names the detail field's
-- subtotal). Each new line takes the next line number when the invoice is saved.
UPDATE campos SET Formula = '{Cantidad}*{Precio}', FormaGenerar = 'FORMULA'
  WHERE LlaveComb = 'FACTURASDET-Importe';
UPDATE campos SET Formula = '{Importe}', FormaGenerar = 'FORMULA'
  WHERE LlaveComb = 'FACTURAS-Total';
UPDATE campos SET FormaGenerar = 'CONSECUTIVO' WHERE LlaveComb = 'FACTURASDET-IdLinea';

-- Subtotals of the invoice lines: a count, an average and a sum (an empty operation counts as
-- a sum). Cantidad has an order number but no label, so the form's loader leaves it out.
UPDATE campos SET IdxST = 0, EtiquetaST = 'Lineas', AnchoTitST = 800, AnchoST = 600,
    OperacionST = 2, FormatoST = '0'
  WHERE LlaveComb = 'FACTURASDET-Producto';
UPDATE campos SET IdxST = 1, EtiquetaST = 'Precio medio', AnchoTitST = 1200, AnchoST = 1200,
    OperacionST = 3, FormatoST = '#,##0.00'
  WHERE LlaveComb = 'FACTURASDET-Precio';
UPDATE campos SET IdxST = 2, EtiquetaST = 'Total', AnchoTitST = 800, AnchoST = 1500,
    OperacionST = NULL, FormatoST = '#,##0.00'
  WHERE LlaveComb = 'FACTURASDET-Importe';
UPDATE campos SET IdxST = 3, EtiquetaST = '' WHERE LlaveComb = 'FACTURASDET-Cantidad';

-- Subtotals of the journal entries, placed by their own order (the form has a QueryST).
UPDATE campos SET IdxST = 0, EtiquetaST = 'Debitos', AnchoTitST = 900, AnchoST = 1500,
    OperacionST = 1, FormatoST = '#,##0.00'
  WHERE LlaveComb = 'ASIENTOS-Debito';
UPDATE campos SET IdxST = 1, EtiquetaST = 'Creditos', AnchoTitST = 900, AnchoST = 1500,
    OperacionST = 1, FormatoST = '#,##0.00'
  WHERE LlaveComb = 'ASIENTOS-Credito';

-- ---------------------------------------------------------------------------------------------
-- Users and their rights. Effective right = user flag AND form flag (ASIENTOS allows no delete).

INSERT INTO usuariosform (IdPermiso, CodForm, CodUser, Filtro, VER, INSERTAR, EDITAR, ELIMINAR)
  VALUES
  (1, 'FACTURAS', 'ana', '', 1, 1, 1, 1),
  (2, 'FACTURASDET', 'ana', '', 1, 1, 1, 1),
  (3, 'CLIENTES', 'ana', '', 1, 1, 1, 1),
  (4, 'ASIENTOS', 'ana', '', 1, 1, 1, 1),
  (5, 'FACTURAS', 'beto', NULL, 1, 1, 1, 0),
  (6, 'FACTURASDET', 'beto', NULL, 1, 1, 0, 0),
  -- One list for both pick lists of the form: the vouchers and the accounts (of both charts).
  (7, 'ASIENTOS', 'beto', '''CE'',''CI'',''FV'',''1105'',''1305'',''110505'',''130505''',
   1, 1, 1, 1);

-- ---------------------------------------------------------------------------------------------
-- Vouchers and accounts

INSERT INTO comprobantes (IdComprobante, Descripcion, CategoriaDoc, Submodulo, FormEspecifico)
  VALUES
  ('CE', 'Comprobante de egreso', NULL, 'SALIDAS', 0),
  ('CI', 'Comprobante de ingreso', NULL, 'ENTRADAS', 0),
  ('NC', 'Nota de contabilidad', NULL, 'CONTABILIDAD', 0),
  ('FV', 'Factura de venta', 'DOCVENTA', 'SALIDAS', 1),
  ('DV', 'Devolucion de cliente', 'DEVCLT', 'ENTRADAS', 1);

INSERT INTO 06cuentas (Codigo, Descripcion, ManejaSaldosIniciales) VALUES
  ('110505', 'Caja general', 1),
  ('111005', 'Bancos nacionales', 1),
  ('130505', 'Clientes nacionales', 1),
  ('135515', 'Retencion en la fuente', 0),
  ('220505', 'Proveedores nacionales', 1),
  ('236540', 'Retencion por compras', 0),
  ('413524', 'Ventas de mercancias', 0),
  ('510506', 'Sueldos', 0);

INSERT INTO 04_cuentas (Codigo, Descripcion, ManejaSaldosIniciales) VALUES
  ('1105', 'Caja', 1),
  ('1110', 'Bancos', 1),
  ('1305', 'Clientes', 1),
  ('1355', 'Anticipo de impuestos', 0),
  ('2205', 'Proveedores', 1),
  ('2365', 'Retencion en la fuente', 0),
  ('4135', 'Comercio al por mayor y al por menor', 0),
  ('5105', 'Gastos de personal', 0);

-- ---------------------------------------------------------------------------------------------
-- Business data

INSERT INTO clientes (Sucursal, Codigo, Nombre, Nit, Direccion, Telefono, FechaAlta, Activo,
    Cupo, Notas) VALUES
  (1, 'C001', 'Almacenes El Sol', '900123456', 'Calle 10 # 5-20', '6011234567', '2023-01-15',
   1, 5000000, NULL),
  (1, 'C002', 'Distribuidora Núñez', '800765432', 'Carrera 7 # 12-40', '6017654321',
   '2023-06-01', 1, 2500000, 'Paga a 30 dias'),
  (2, 'C001', 'Ferretería O''Neil', '901555444', 'Avenida 3 # 8-15', '6044443322',
   '2024-02-10', 0, 0, NULL);

INSERT INTO facturas (NumFactura, Fecha, Hora, Sucursal, CodCliente, Mes, Puesto, Contado,
    Registrado, Observaciones, Total) VALUES
  (1001, '2024-02-29', '10:15:00', 1, 'C001', '2024-02', 3, 1, '2024-02-29 10:16:05',
   'Entrega inmediata', 150000),
  (1002, '2024-03-01', '16:40:00', 1, 'C002', '2024-03', 3, 0, '2024-03-01 16:41:30', NULL,
   72500.5);

INSERT INTO facturas_lineas (IdLinea, NumFactura, Producto, Descripcion, Cantidad, Precio,
    Importe) VALUES
  (1, 1001, 'P-100', 'Tornillo 1/4', 100, 500, 50000),
  (2, 1001, 'P-200', 'Tuerca 1/4', 200, 500, 100000),
  (3, 1002, 'P-300', 'Arandela', 50, 1450.01, 72500.5);

INSERT INTO asientos (IdAsiento, TipoDocumento, Numero, Fecha, Mes, Cuenta, Descripcion, Debito,
    Credito) VALUES
  (1, 'CI', 1, '2024-02-29', '2024-02', '1105', 'Recaudo factura 1001', 150000, 0),
  (2, 'CI', 1, '2024-02-29', '2024-02', '1305', 'Recaudo factura 1001', 0, 150000),
  (3, 'CE', 1, '2024-03-01', '2024-03', '1105', 'Pago a proveedor', 0, 80000);
